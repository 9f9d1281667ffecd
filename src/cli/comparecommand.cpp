#include "cli/clidialogs.h"
#include "cli/commands.h"
#include "cli/listarguments.h"
#include "viewer/comparelists.h"
#include "viewer/viewertexts.h"

namespace zorvik::cli {

int compareCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    if (const std::optional<int> end = parseSubcommand(parser, compareUsage, arguments, 2))
        return *end;
    const ListArgument base = readListArgument(parser.positionalArguments().at(0));
    if (!base.whole)
        return ExitFailed;
    const ListArgument compared = readListArgument(parser.positionalArguments().at(1));
    if (!compared.whole)
        return ExitFailed;

    const Pairing pairing = findPairs(*base.store, *compared.store);
    if (pairing.tooMany) {
        printError(QString(viewertexts::tooManyPairs(maxPairRows)).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        return ExitFailed;
    }
    const RowWriting writing = RowWriting::pairRows(base.store, compared.store);
    writeRowLines(writing, pairGridRows(pairing.pairs), columnIndex(PairColumn::No), writeOut);
    return ExitOk;
}

} // namespace zorvik::cli
