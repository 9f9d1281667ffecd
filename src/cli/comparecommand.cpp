#include "cli/cliparse.h"
#include "cli/commands.h"
#include "cli/listarguments.h"
#include "viewer/comparelists.h"

namespace zorvik::cli {

int compareCommand(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("compare"), QStringLiteral("[options] BASE OTHER"),
                     QStringLiteral("Prints the pair rows of two lists as the viewer's comparison shows them, "
                                    "tab-separated: No, ファイル名1, 保存場所1, ファイル名2, 保存場所2, 日付, CRC."));
    line.addArgument(QStringLiteral("BASE"), QStringLiteral("the base list"));
    line.addArgument(QStringLiteral("OTHER"), QStringLiteral("the compared list"));
    if (const std::optional<int> end = line.parse(arguments, 2, 2))
        return *end;
    const std::optional<PairedLists> lists = readAndPair(line.positional().at(0), line.positional().at(1));
    if (!lists)
        return ExitFailed;
    const RowWriting writing = RowWriting::pairRows(lists->base.store, lists->compared.store);
    writeRowLines(writing, pairGridRows(lists->pairing.pairs), columnIndex(PairColumn::No), writeOut);
    return ExitOk;
}

} // namespace zorvik::cli
