#include "viewer/renamefromcomparison.h"

#include "viewer/viewertexts.h"

#include <algorithm>

namespace zorvik {

QString renameRunMessage(const QString &completion, const RenameRun &run)
{
    if (run.notDone() == 0)
        return completion;
    return completion + QLatin1Char('\r') + viewertexts::renamesLeft(run.done.size(), run.notDone());
}

void RenameFromComparison(ViewerContext &c, RenamePreview &preview)
{
    // Only the rows the grid still has; a row beyond them has nothing to rename.
    std::vector<PairRename> rows;
    const int count = int(std::min<qsizetype>(c.state.PairCount, c.grid.rows()));
    rows.reserve(std::size_t(count));
    for (int r = 0; r < count; ++r)
        rows.push_back({c.grid.text(r, columnIndex(PairColumn::Folder1)),
                        c.grid.text(r, columnIndex(PairColumn::FileName1)),
                        c.grid.text(r, columnIndex(PairColumn::FileName2))});
    const RenamePlan plan = planRenames(std::move(rows), c.services);
    if (!plan.rows.empty() && !preview.confirm(plan, viewertexts::renamePreviewTitle()))
        return;
    if (c.dialogs.message(viewertexts::renamePairsWarning(), viewertexts::renamePairsWarningTitle(),
                          MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return;
    const RenameRun run = runRenamePlan(plan, c.services, c.state.BaseListPath);
    if (run.undoFailure) {
        // Without the way back nothing more is renamed; what was made is on record.
        const QString &reason = run.undoFailure->reason;
        c.dialogs.message(run.done.empty() && run.failed.empty() ? viewertexts::undoNotStarted(reason)
                                                                 : viewertexts::undoStopped(reason),
                          common_text::errorTitle());
        if (run.done.empty() && run.failed.empty())
            return;
    }
    c.dialogs.message(renameRunMessage(viewertexts::pairsRenamed(), run), viewertexts::pairsRenamedTitle());
}

void UndoRenames(ViewerContext &c, RenamePreview &preview)
{
    const QString path = trimSpaces(c.dialogs.openFileName(viewertexts::undoFileDialogRequest()));
    if (path.isEmpty())
        return;
    Result<std::vector<PairRename>> back = readUndoFile(path);
    if (!back) {
        c.dialogs.message(viewertexts::undoNotRead(back.failure().reason), common_text::errorTitle());
        return;
    }
    const RenamePlan plan = planUndo(std::move(back).value(), c.services);
    if (!preview.confirm(plan, viewertexts::undoPreviewTitle()))
        return;
    const RenameRun run = runRenamePlan(plan, c.services);
    c.dialogs.message(renameRunMessage(viewertexts::renamesUndone(), run), viewertexts::pairsRenamedTitle());
}

} // namespace zorvik
