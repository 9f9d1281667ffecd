#include "cli/commands.h"
#include "cli/listarguments.h"
#include "viewer/searchlist.h"

namespace zorvik::cli {

int searchCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    if (const std::optional<int> end = parseSubcommand(parser, searchUsage, arguments, 2))
        return *end;
    // A list that breaks off is searched as far as it was read, as show prints it.
    const ListArgument list = readListArgument(parser.positionalArguments().at(0));
    const std::vector<GridRow> hits = findFileNames(*list.store, parser.positionalArguments().at(1));
    const RowWriting writing = RowWriting::listRows(list.store, false);
    // The fields alone, as show prints records.
    writeRowLines(writing, hits, columnIndex(ListColumn::DriveLabel), writeOut);
    return list.whole ? ExitOk : ExitFailed;
}

} // namespace zorvik::cli
