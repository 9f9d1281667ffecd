/*
 * Updates the loaded list and turns the outcome into grid rows, label colours and a count text.
 * UpdateLoadedList stops early when no list is loaded, then calls UpdateList and touches the grid
 * and the shared state only when that ends as Done. The other functions prepare what it writes: a
 * label number for each row, the texts and colours those numbers select, and the text for the
 * count panel.
 */
#include "viewer/updateloaded.h"

#include "listfile/listreader.h"
#include "viewer/gridlayout.h"
#include "viewer/viewertexts.h"

namespace zorvik {

namespace {

// The numbers are positions in updateLabels and updateBackgrounds, so all three must keep the same
// order: Removed gives 2, the third text and the third colour.
std::uint32_t labelOf(UpdateChange change)
{
    switch (change) {
    case UpdateChange::Added: return 0;
    case UpdateChange::Changed: return 1;
    case UpdateChange::Removed: return 2;
    }
    return 0;
}

std::shared_ptr<const std::vector<std::string>> updateLabels()
{
    return std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{viewertexts::updateAdded().toStdString(), viewertexts::updateChanged().toStdString(),
                                 viewertexts::updateRemoved().toStdString()});
}

/// The colours the verification gives new, changed and missing files.
std::vector<QColor> updateBackgrounds()
{
    return {QColor(0xC8, 0xDC, 0xF8), QColor(0xFF, 0xE0, 0xB0), QColor(0xF8, 0xC8, 0xC8)};
}

} // namespace

std::vector<GridRow> updateGridRows(const UpdateOutcome &outcome)
{
    std::vector<GridRow> rows(outcome.rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = {std::uint32_t(outcome.rows[i].record), labelOf(outcome.rows[i].change), std::uint32_t(i + 1)};
    return rows;
}

QString updateCountText(const UpdateOutcome &outcome)
{
    const UpdateCounts n = countChanges(outcome.rows);
    return countText(qsizetype(outcome.rows.size()))
           + viewertexts::updateCounts(n.added, n.changed, n.removed, outcome.unchanged, outcome.filesRead);
}

bool UpdateLoadedList(ViewerContext &c)
{
    if (c.state.List1Path.isEmpty() || c.state.List1->count() == 0) {
        c.dialogs.message(viewertexts::updateNoList(), catalogue_text::updateTask());
        return false;
    }
    const QString path = c.state.List1Path;
    const UpdateOutcome outcome = UpdateList(path, c.runner, c.services);
    switch (outcome.end) {
    case ActionEnd::NothingChosen:
        c.dialogs.message(outcome.refusal, catalogue_text::updateTask());
        return false;
    case ActionEnd::Cancelled:
        return false;
    case ActionEnd::Failed:
        // A failure that the write-out has already shown is not reported a second time.
        if (outcome.failure && !outcome.writeOut.failureShown)
            c.dialogs.message(outcome.failure->reason, common_text::errorTitle());
        return false;
    case ActionEnd::Done:
        break;
    }
    // The loaded list is the updated one from now on.
    NoProgress none;
    ListRead updated = readListFile(path, none);
    // Taken only from a read that reached its end, so a partly read list does not replace the
    // store in use.
    if (updated.end == WorkEnd::Done)
        c.state.List1 = std::move(updated.store);

    // Moves the current cell to the headings before the layout and rows change, so that it does
    // not stand in rows about to be replaced. It goes to the first data row once they are written.
    c.grid.setCurrentCell(headingRow, c.grid.currentColumn());
    c.grid.setLayout(verifyLayout());
    RowWriting writing = RowWriting::verifyRows(outcome.rowRecords, updateLabels());
    writing.style.labelBackgrounds = updateBackgrounds();
    c.grid.writeRows(std::move(writing), updateGridRows(outcome));
    c.grid.setCurrentCell(0, columnIndex(VerifyColumn::DriveLabel));
    c.surface.setFirstVisibleRow(0);
    c.surface.setCountText(updateCountText(outcome));
    // A message with no title at its own index gets the update task's title.
    for (qsizetype i = 0; i < outcome.messages.size(); ++i)
        c.dialogs.message(outcome.messages.at(i), outcome.messageTitles.value(i, catalogue_text::updateTask()));
    return true;
}

} // namespace zorvik
