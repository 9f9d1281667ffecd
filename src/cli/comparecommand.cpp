#include "cli/cliparse.h"
#include "cli/clitexts.h"
#include "cli/commands.h"
#include "cli/listarguments.h"
#include "cli/printer.h"
#include "compare/onlyin.h"

namespace zorvik::cli {

int compareCommand(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("compare"), QStringLiteral("[options] BASE OTHER"), cli_text::compareDescription());
    line.addArgument(QStringLiteral("BASE"), QStringLiteral("the base list"));
    line.addArgument(QStringLiteral("OTHER"), QStringLiteral("the compared list"));
    const QCommandLineOption onlyBase(QStringLiteral("only-base"),
                                      QStringLiteral("Print the records of BASE without a partner in OTHER."));
    const QCommandLineOption onlyOther(QStringLiteral("only-other"),
                                       QStringLiteral("Print the records of OTHER without a partner in BASE."));
    line.addOption(onlyBase);
    line.addOption(onlyOther);
    if (const std::optional<int> end = line.parse(arguments, 2, 2))
        return *end;
    if (line.isSet(onlyBase) && line.isSet(onlyOther))
        return line.usageError(QStringLiteral("--only-base and --only-other exclude each other"));

    if (line.isSet(onlyBase) || line.isSet(onlyOther)) {
        // No pair rows are made, so no count of pairs can refuse the lists.
        const ListArgument base = readListArgument(line.positional().at(0));
        if (!base.whole)
            return ExitFailed;
        const ListArgument other = readListArgument(line.positional().at(1));
        if (!other.whole)
            return ExitFailed;
        const ListArgument &shown = line.isSet(onlyBase) ? base : other;
        const std::vector<std::uint32_t> records
            = recordsWithoutPartner(*shown.store, line.isSet(onlyBase) ? *other.store : *base.store);
        // The six fields alone, escaped, as search prints its hits.
        printer().recordLines(*shown.store, records);
        return ExitOk;
    }

    const std::optional<PairedLists> lists = readAndPair(line.positional().at(0), line.positional().at(1));
    if (!lists)
        return ExitFailed;
    printer().pairLines(*lists->base.store, *lists->compared.store, lists->pairing.pairs);
    return ExitOk;
}

} // namespace zorvik::cli
