#include "cli/cliparse.h"
#include "cli/clitexts.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/listarguments.h"
#include "cli/printer.h"
#include "compare/onlyin.h"

namespace zorvik::cli {

namespace {

class CompareCommand final : public Command {
public:
    CompareCommand()
        : Command("compare", "print the pair rows of two lists", "[options] BASE OTHER", cli_text::compareDescription(),
                  2, 2)
    {
        addArgument(QStringLiteral("BASE"), QStringLiteral("the base list"));
        addArgument(QStringLiteral("OTHER"), QStringLiteral("the compared list"));
        addOption(m_onlyBase);
        addOption(m_onlyOther);
    }

private:
    int run(const CommandLine &line) override;

    const QCommandLineOption m_onlyBase{QStringLiteral("only-base"),
                                        QStringLiteral("Print the records of BASE without a partner in OTHER.")};
    const QCommandLineOption m_onlyOther{QStringLiteral("only-other"),
                                         QStringLiteral("Print the records of OTHER without a partner in BASE.")};
};

CompareCommand command;

} // namespace

Command &compareCommand() { return command; }

int CompareCommand::run(const CommandLine &line)
{
    if (line.isSet(m_onlyBase) && line.isSet(m_onlyOther))
        return line.usageError(QStringLiteral("--only-base and --only-other exclude each other"));

    if (line.isSet(m_onlyBase) || line.isSet(m_onlyOther)) {
        // No pair rows are made, so no count of pairs can refuse the lists.
        const ListArgument base = readListArgument(line.positional().at(0));
        if (!base.whole)
            return ExitFailed;
        const ListArgument other = readListArgument(line.positional().at(1));
        if (!other.whole)
            return ExitFailed;
        const ListArgument &shown = line.isSet(m_onlyBase) ? base : other;
        const std::vector<std::uint32_t> records
            = recordsWithoutPartner(*shown.store, line.isSet(m_onlyBase) ? *other.store : *base.store);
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
