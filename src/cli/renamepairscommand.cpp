/*
 * Renames the base files of a comparison to their partners' names. The two lists are read and
 * paired, --confirm may first settle unconfirmed pairs by reading their files, and every pair then
 * becomes one row with its certainty beside it. planRenames marks the rows, and runPlanned prints
 * them and, with --yes, makes the renames. Confirming must come before the rows are built, since
 * they copy each pair's certainty.
 */
#include "cli/cliparse.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/listarguments.h"
#include "cli/renamerun.h"

namespace zorvik::cli {

namespace {

class RenamePairsCommand final : public Command {
public:
    RenamePairsCommand()
        : Command("rename-pairs", "rename the base files of a comparison to their partners' names",
                  "[options] BASE OTHER",
                  "Plans the rename of each base file of the comparison of BASE and OTHER to its "
                  "partner's name, in its own folder, and prints each row as old path, new path, "
                  "mark and the pair's certainty (as compare prints it), tab-separated. Pairs the "
                  "facts files vouch for (same-by-hash) or --confirm found the same are ready; "
                  "unconfirmed ones (only the CRC-16 and the rounded size agree) are marked "
                  "unconfirmed and left unless --unconfirmed is given; pairs found different are "
                  "never renamed. With --yes makes the renames marked ready, skips the others, and "
                  "records each in a new undo file beside BASE before it is made.",
                  2, 2)
    {
        addArgument(QStringLiteral("BASE"), QStringLiteral("the base list, whose files are renamed"));
        addArgument(QStringLiteral("OTHER"), QStringLiteral("the compared list, which gives the new names"));
        // The options are members with initialisers of their own, which have run by the time this
        // body starts. The same objects later serve as keys for isSet and value.
        addOption(m_yes);
        addOption(m_unconfirmed);
        addOption(m_confirm);
        addOption(m_otherRoot);
    }

private:
    int run(const CommandLine &line) override;

    const QCommandLineOption m_yes{QStringLiteral("yes"), QStringLiteral("Make the renames.")};
    const QCommandLineOption m_unconfirmed{QStringLiteral("unconfirmed"),
                                           QStringLiteral("Rename the unconfirmed pairs' files too.")};
    const QCommandLineOption m_confirm{QStringLiteral("confirm"),
                                       QStringLiteral("First read both files of every unconfirmed pair and "
                                                      "compare them, as compare --confirm does.")};
    const QCommandLineOption m_otherRoot{QStringLiteral("other-root"),
                                         QStringLiteral("With --confirm, look for OTHER's files under DIR, "
                                                        "re-rooted as verify --root does."),
                                         QStringLiteral("DIR")};
};

RenamePairsCommand command;

} // namespace

Command &renamePairsCommand() { return command; }

int RenamePairsCommand::run(const CommandLine &line)
{
    const QString basePath = line.positional().at(0);
    // Refused before any list is read: the other root is used by the confirming step alone, so
    // without --confirm it would silently do nothing.
    if (!line.isSet(m_confirm) && line.isSet(m_otherRoot))
        return line.usageError(QStringLiteral("--other-root goes with --confirm"));
    // Not const, because confirmShown takes the lists by reference to have their pairs confirmed.
    // The reason for an empty result has already been printed.
    std::optional<PairedLists> lists = readAndPair(basePath, line.positional().at(1), line.prefix());
    if (!lists)
        return ExitFailed;
    // The base files are renamed where the list names them, so they are read there too.
    if (line.isSet(m_confirm) && !confirmShown(line, *lists, QString(), line.value(m_otherRoot)))
        return ExitFailed;
    const RecordStore &base = *lists->base.store;
    const RecordStore &compared = *lists->compared.store;
    std::vector<PairRename> rows;
    std::vector<RowContent> content;
    rows.reserve(lists->pairing.pairs.size());
    content.reserve(lists->pairing.pairs.size());
    for (const ListPair &pair : lists->pairing.pairs) {
        // The compared record gives its name and nothing else, so a file stays in its folder:
        // a.zip in folder X with partner b.zip in folder Y is planned as b.zip in X.
        rows.push_back({base.text(pair.base, ListField::Folder), base.text(pair.base, ListField::FileName),
                        compared.text(pair.compared, ListField::FileName)});
        // Pushed in the same pass as the row, so both lists have equal length and one index means
        // the same pair in each. The --unconfirmed flag is the same for every row.
        content.push_back({pair.certainty, line.isSet(m_unconfirmed)});
    }
    const RenamePlan plan = planRenames(std::move(rows), systemServices(), content);
    // The base list's path goes along for the undo file, and `true` adds the certainty column.
    return runPlanned(line, plan, line.isSet(m_yes), basePath, true);
}

} // namespace zorvik::cli
