#include "viewer/loadlist.h"

#include "viewer/listreading.h"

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
    c.surface.setGridVisible(false);
    const ListReadOutcome read = readListShown(c, path);
    c.state.List1 = read.store;
    const std::size_t count = read.store->count();
    const bool readWhole = read.end == WorkEnd::Done;
    const bool rowsReplaced = count > 0 || readWhole;
    if (count > 0) {
        c.grid.setLayout(listLayout());
        c.grid.writeRows(RowWriting::listRows(read.store, true), GridModel::consecutiveRows(count));
    } else if (readWhole) {
        // A list without records empties the data rows; the rows stay.
        c.grid.clear();
        c.grid.setLayout(listLayout());
    }

    if (!readWhole) {
        if (count > 0)
            c.grid.setCurrentCell(int(count) - 1, columnIndex(ListColumn::CrcText));
        c.surface.setGridVisible(true);
        if (read.failure && read.failure->is(FailureNumber::InputPastEnd))
            c.dialogs.message(brokenListMessage(), brokenListTitle());
        return rowsReplaced;
    }
    c.grid.setCurrentCell(0, columnIndex(ListColumn::DriveLabel));
    c.surface.setFirstVisibleRow(0);
    c.surface.setGridVisible(true);
    c.surface.setCountText(countText(qsizetype(count)));
    return rowsReplaced;
}

} // namespace zorvik
