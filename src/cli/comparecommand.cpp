#include "cli/commands.h"
#include "cli/listarguments.h"
#include "viewer/comparelists.h"

namespace zorvik::cli {

int compareCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    if (const std::optional<int> end = parseSubcommand(parser, compareUsage, arguments, 2))
        return *end;
    const std::optional<PairedLists> lists
        = readAndPair(parser.positionalArguments().at(0), parser.positionalArguments().at(1));
    if (!lists)
        return ExitFailed;
    const RowWriting writing = RowWriting::pairRows(lists->base.store, lists->compared.store);
    writeRowLines(writing, pairGridRows(lists->pairing.pairs), columnIndex(PairColumn::No), writeOut);
    return ExitOk;
}

} // namespace zorvik::cli
