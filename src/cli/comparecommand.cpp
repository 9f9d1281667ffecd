/*
 * Shows how two lists match up: a row for each pair, or only the records of one list without a
 * partner in the other. The one command object adds its arguments and options when it is built,
 * and run() asks the command line about those same option members. The one-sided branch reads both
 * lists in turn and returns early; the pair branch leaves reading and pairing to readAndPair(),
 * may have pairs confirmed on disk, then prints. Rows go through printer(), messages and counts to
 * standard error.
 */
#include "cli/cliparse.h"
#include "cli/clitexts.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/listarguments.h"
#include "cli/printer.h"
#include "cli/renamerun.h"
#include "compare/onlyin.h"

namespace zorvik::cli {

namespace {

class CompareCommand final : public Command {
public:
    // run() takes positional() at 0 and 1 without checking, so the two counts of 2 given to the
    // base class have to keep both arguments present.
    CompareCommand()
        : Command("compare", "print the pair rows of two lists", "[options] BASE OTHER", cli_text::compareDescription(),
                  2, 2)
    {
        addArgument(QStringLiteral("BASE"), QStringLiteral("the base list"));
        addArgument(QStringLiteral("OTHER"), QStringLiteral("the compared list"));
        addOption(m_onlyBase);
        addOption(m_onlyOther);
        addOption(m_confirm);
        addOption(m_baseRoot);
        addOption(m_otherRoot);
    }

private:
    int run(const CommandLine &line) override;

    const QCommandLineOption m_onlyBase{QStringLiteral("only-base"),
                                        QStringLiteral("Print the records of BASE without a partner in OTHER.")};
    const QCommandLineOption m_onlyOther{QStringLiteral("only-other"),
                                         QStringLiteral("Print the records of OTHER without a partner in BASE.")};
    const QCommandLineOption m_confirm{QStringLiteral("confirm"),
                                       QStringLiteral("Read both files of every unconfirmed pair and compare them "
                                                      "byte for byte: same-on-disk or different-on-disk; a pair "
                                                      "whose files cannot be read stays unconfirmed and is named "
                                                      "on standard error.")};
    const QCommandLineOption m_baseRoot{QStringLiteral("base-root"),
                                        QStringLiteral("With --confirm, look for BASE's files under DIR, re-rooted "
                                                       "as verify --root does."),
                                        QStringLiteral("DIR")};
    const QCommandLineOption m_otherRoot{QStringLiteral("other-root"),
                                         QStringLiteral("With --confirm, look for OTHER's files under DIR, re-rooted "
                                                        "as verify --root does."),
                                         QStringLiteral("DIR")};
};

// Built during static initialization, so the constructor must not lean on static objects of other
// source files, whose order of construction is not fixed.
CompareCommand command;

} // namespace

Command &compareCommand() { return command; }

int CompareCommand::run(const CommandLine &line)
{
    if (line.isSet(m_onlyBase) && line.isSet(m_onlyOther))
        return line.usageError(QStringLiteral("--only-base and --only-other exclude each other"));

    // Wrong combinations are refused before any list is read, so a usage error costs no waiting.
    if ((line.isSet(m_onlyBase) || line.isSet(m_onlyOther)) && line.isSet(m_confirm))
        return line.usageError(QStringLiteral("--confirm goes with the pair rows, not with --only-base or --only-other"));
    if (line.isSet(m_onlyBase) || line.isSet(m_onlyOther)) {
        // No pair rows are made, so no count of pairs can refuse the lists.
        const ListArgument base = readListArgument(line.positional().at(0), line.prefix());
        // A list that breaks off would make records seem partnerless whose partners lie past the
        // break, so nothing is printed. readListArgument() has already told the reason.
        if (!base.whole)
            return ExitFailed;
        const ListArgument other = readListArgument(line.positional().at(1), line.prefix());
        if (!other.whole)
            return ExitFailed;
        // The two roles swap together: with --only-other, OTHER is shown and partners are sought
        // in BASE. Picking the wrong store in either place would compare a list with itself.
        const ListArgument &shown = line.isSet(m_onlyBase) ? base : other;
        const std::vector<std::uint32_t> records
            = recordsWithoutPartner(*shown.store, line.isSet(m_onlyBase) ? *other.store : *base.store);
        // The six fields alone, escaped, as search prints its hits.
        printer().recordLines(*shown.store, records);
        return ExitOk;
    }

    if (!line.isSet(m_confirm) && (line.isSet(m_baseRoot) || line.isSet(m_otherRoot)))
        return line.usageError(QStringLiteral("--base-root and --other-root go with --confirm"));
    std::optional<PairedLists> lists = readAndPair(line.positional().at(0), line.positional().at(1), line.prefix());
    if (!lists)
        return ExitFailed;
    // Confirming comes before printing, since it settles the state the rows report. Without
    // --confirm the short circuit skips it and no listed file is opened here.
    if (line.isSet(m_confirm) && !confirmShown(line, *lists, line.value(m_baseRoot), line.value(m_otherRoot)))
        return ExitFailed;
    printer().pairLines(*lists->base.store, *lists->compared.store, lists->pairing.pairs);
    // Flushed first so that the counts follow the rows when both streams end up on one terminal.
    printer().flush();
    const std::vector<ListPair> &pairs = lists->pairing.pairs;
    printError(cli_text::pairCounts(pairs.size(), countPairs(pairs)));
    return ExitOk;
}

} // namespace zorvik::cli
