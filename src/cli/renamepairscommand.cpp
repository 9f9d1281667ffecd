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
                  "partner's name, in its own folder, and prints each row as old path, new path "
                  "and mark, tab-separated. With --yes makes the renames marked ready, skips the "
                  "others, and records each in a new undo file beside BASE before it is made.",
                  2, 2)
    {
        addArgument(QStringLiteral("BASE"), QStringLiteral("the base list, whose files are renamed"));
        addArgument(QStringLiteral("OTHER"), QStringLiteral("the compared list, which gives the new names"));
        addOption(m_yes);
    }

private:
    int run(const CommandLine &line) override;

    const QCommandLineOption m_yes{QStringLiteral("yes"), QStringLiteral("Make the renames.")};
};

RenamePairsCommand command;

} // namespace

Command &renamePairsCommand() { return command; }

int RenamePairsCommand::run(const CommandLine &line)
{
    const QString basePath = line.positional().at(0);
    const std::optional<PairedLists> lists = readAndPair(basePath, line.positional().at(1));
    if (!lists)
        return ExitFailed;
    const RecordStore &base = *lists->base.store;
    const RecordStore &compared = *lists->compared.store;
    std::vector<PairRename> rows;
    rows.reserve(lists->pairing.pairs.size());
    for (const ListPair &pair : lists->pairing.pairs)
        rows.push_back({base.text(pair.base, ListField::Folder), base.text(pair.base, ListField::FileName),
                        compared.text(pair.compared, ListField::FileName)});
    const RenamePlan plan = planRenames(std::move(rows), systemServices());
    return runPlanned(line, plan, line.isSet(m_yes), basePath);
}

} // namespace zorvik::cli
