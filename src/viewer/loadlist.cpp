/*
 * Takes a list path, from the file dialog or from a caller, through a reading on the runner into
 * List1 and the grid. State and grid are emptied first and then filled from one shared store, so
 * both show the same records. How the reading ended decides the cursor, the count text and the
 * message.
 */
#include "viewer/loadlist.h"

#include "viewer/listreading.h"
#include "viewer/viewertexts.h"

namespace zorvik {

bool LoadList(ViewerContext &c)
{
    const QString path = trimSpaces(c.dialogs.openFileName(listFileDialogRequest()));
    if (path.isEmpty())
        return false;
    return loadListFile(c, path);
}

bool loadListFile(ViewerContext &c, const QString &path)
{
    c.state.List1 = RecordStore::empty();
    // The grid lets go of the old list's rows too, so a reload never holds two lists.
    c.grid.clear();
    c.grid.setRows(0);
    // Both ways out below make the grid visible again, and a new return added in between has to do
    // so too.
    c.surface.setGridVisible(false);
    const ListRead read = readListShown(c, path);
    // Whatever was read whole is shown and counted, also when the reading ended early.
    c.state.List1 = read.store;
    c.state.List1Path = path;
    const std::size_t count = read.store->count();
    c.grid.setLayout(listLayout());
    if (count > 0)
        c.grid.writeRows(RowWriting::listRows(read.store, true), GridModel::consecutiveRows(count));
    else
        c.grid.setRows(GridModel::emptyRowCount);

    if (read.end != WorkEnd::Done) {
        // The cursor goes to the last record read: with 3 records that is row 2, and with none it
        // stays unset.
        if (count > 0)
            c.grid.setCurrentCell(int(count) - 1, columnIndex(ListColumn::CrcText));
        c.surface.setGridVisible(true);
        if (read.failure && read.failure->is(FailureNumber::InputPastEnd))
            c.dialogs.message(brokenListMessage(), common_text::errorTitle());
        else if (read.layout)
            c.dialogs.message(otherLayoutListMessage(*read.layout), common_text::errorTitle());
        else if (read.failure && read.failure->is(FailureNumber::OutOfMemory))
            c.dialogs.message(listTooLargeMessage(), common_text::errorTitle());
        // The old rows are already gone by now, so the caller hears true even after a failure.
        return true;
    }
    c.grid.setCurrentCell(0, columnIndex(ListColumn::DriveLabel));
    c.surface.setFirstVisibleRow(0);
    c.surface.setGridVisible(true);
    c.surface.setCountText(countText(qsizetype(count)));
    return true;
}

} // namespace zorvik
