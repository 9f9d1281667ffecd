#include "cli/clidialogs.h"
#include "cli/cliparse.h"
#include "cli/commands.h"
#include "cli/listarguments.h"
#include "platform/fileinfo.h"
#include "viewer/comparelists.h"
#include "viewer/renamefromcomparison.h"

#include <cstdio>

namespace zorvik::cli {

namespace {

/// Prints each rename as the two paths, tab-separated; renames only when told to.
class PrintingServices final : public PlatformServices {
public:
    explicit PrintingServices(bool rename) : m_rename(rename) {}
    Status rename(const QString &from, const QString &to) override
    {
        if (m_rename) {
            const Status done = PlatformServices::rename(from, to);
            if (!done)
                return done;
        }
        const QByteArray line = (from + QLatin1Char('\t') + to + QLatin1Char('\n')).toUtf8();
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
        return {};
    }

private:
    bool m_rename;
};

} // namespace

int renamePairsCommand(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("rename-pairs"), QStringLiteral("[options] BASE OTHER"),
                     QStringLiteral("Renames each base file of the comparison of BASE and OTHER to its partner's "
                                    "name, in its own folder; without --yes only prints the renames."));
    line.addArgument(QStringLiteral("BASE"), QStringLiteral("the base list, whose files are renamed"));
    line.addArgument(QStringLiteral("OTHER"), QStringLiteral("the compared list, which gives the new names"));
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("Make the renames."));
    line.addOption(yes);
    if (const std::optional<int> end = line.parse(arguments, 2, 2))
        return *end;
    const std::optional<PairedLists> lists = readAndPair(line.positional().at(0), line.positional().at(1));
    if (!lists)
        return ExitFailed;
    const std::vector<ListPair> &pairs = lists->pairing.pairs;
    const RecordStore &base = *lists->base.store;
    const RecordStore &compared = *lists->compared.store;

    const bool renaming = line.isSet(yes);
    auto rowAt = [&](std::size_t row) -> std::optional<PairRename> {
        const ListPair &pair = pairs[row];
        return PairRename{base.text(pair.base, ListField::Folder), base.text(pair.base, ListField::FileName),
                          compared.text(pair.compared, ListField::FileName)};
    };
    PrintingServices services(renaming);
    const PairRenameRun run = renamePairFiles(pairs.size(), rowAt, services);
    std::fflush(stdout);
    if (run.stop != PairRenameRun::Done) {
        QString text = pairRenameMessage(run);
        if (run.failure)
            text = text.isEmpty() ? run.failure->reason : text + QStringLiteral(": ") + run.failure->reason;
        printError(QStringLiteral("zorvik-cli: row %1: ").arg(run.row + 1) + text.replace(QLatin1Char('\r'), QLatin1Char(' ')));
        return ExitFailed;
    }
    if (!renaming)
        printError(QStringLiteral("zorvik-cli: %1 renames shown, none made; pass --yes to make them")
                       .arg(pairs.size()));
    return ExitOk;
}

} // namespace zorvik::cli
