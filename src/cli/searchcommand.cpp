#include "cli/cliparse.h"
#include "cli/commands.h"
#include "cli/listarguments.h"
#include "viewer/searchlist.h"

namespace zorvik::cli {

int searchCommand(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("search"), QStringLiteral("[options] LIST TEXT"),
                     QStringLiteral("Prints the records of LIST whose file name holds TEXT, tab-separated in "
                                    "the list's field order."));
    line.addArgument(QStringLiteral("LIST"), QStringLiteral("the list to search"));
    line.addArgument(QStringLiteral("TEXT"), QStringLiteral("the text a file name must hold"));
    if (const std::optional<int> end = line.parse(arguments, 2, 2))
        return *end;
    // A list that breaks off is searched as far as it was read, as show prints it.
    const ListArgument list = readListArgument(line.positional().at(0));
    const std::vector<GridRow> hits = findFileNames(*list.store, line.positional().at(1));
    const RowWriting writing = RowWriting::listRows(list.store, false);
    // The fields alone, as show prints records.
    writeRowLines(writing, hits, columnIndex(ListColumn::DriveLabel), writeOut);
    return list.whole ? ExitOk : ExitFailed;
}

} // namespace zorvik::cli
