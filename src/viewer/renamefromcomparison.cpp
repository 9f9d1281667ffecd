#include "viewer/renamefromcomparison.h"

#include "platform/fileinfo.h"
#include "viewer/viewertexts.h"

namespace zorvik {

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

PairRenameRun renamePairFiles(std::size_t count, const std::function<std::optional<PairRename>(std::size_t)> &rowAt,
                              PlatformServices &services)
{
    PairRenameRun run;
    for (std::size_t row = 0; row < count; ++row) {
        run.row = row;
        const std::optional<PairRename> pair = rowAt(row);
        if (!pair) {
            run.stop = PairRenameRun::Failed;
            return run;
        }
        // Both names come from list files: neither may lead out of the folder.
        for (const QString *name : {&pair->newName, &pair->oldName}) {
            if (!isPlainFileName(*name)) {
                run.stop = PairRenameRun::NameRefused;
                run.refusedName = *name;
                return run;
            }
        }
        const Status renamed
            = services.rename(joinPath(pair->folder, pair->oldName), joinPath(pair->folder, pair->newName));
        if (!renamed) {
            run.stop = renamed.failure().is(FailureNumber::FileNotFound) ? PairRenameRun::FileMissing
                                                                          : PairRenameRun::Failed;
            run.failure = renamed.failure();
            return run;
        }
        ++run.renamed;
    }
    run.row = count;
    return run;
}

QString pairRenameMessage(const PairRenameRun &run)
{
    switch (run.stop) {
    case PairRenameRun::Done:
        return viewertexts::pairsRenamed();
    case PairRenameRun::FileMissing:
        return viewertexts::fileMissing();
    case PairRenameRun::NameRefused:
        return viewertexts::refusedName(run.row + 1, run.refusedName);
    case PairRenameRun::Failed:
        break;
    }
    return {};
}

void RenameFromComparison(ViewerContext &c)
{
    if (c.dialogs.message(viewertexts::renamePairsWarning(), viewertexts::renamePairsWarningTitle(),
                          MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return;
    GridModel &grid = c.grid;
    auto rowAt = [&grid](std::size_t row) -> std::optional<PairRename> {
        const int r = int(row);
        if (r >= grid.rows())
            return std::nullopt;
        return PairRename{grid.text(r, columnIndex(PairColumn::Folder1)),
                          grid.text(r, columnIndex(PairColumn::FileName1)),
                          grid.text(r, columnIndex(PairColumn::FileName2))};
    };
    const PairRenameRun run = renamePairFiles(std::size_t(c.state.PairCount), rowAt, c.services);
    const QString text = pairRenameMessage(run);
    if (text.isEmpty())
        return;
    c.dialogs.message(text, run.stop == PairRenameRun::Done ? viewertexts::pairsRenamedTitle()
                                                            : viewertexts::errorTitle());
}

} // namespace zorvik
