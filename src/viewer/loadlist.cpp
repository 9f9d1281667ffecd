#include "viewer/loadlist.h"

#include "listfile/listreader.h"

namespace zorvik {

namespace {

/// Feeds the window's progress bar from the same steps the runner sees.
class SurfaceProgress final : public Progress {
public:
    SurfaceProgress(Progress &inner, ViewerSurface &surface) : m_inner(inner), m_surface(surface) {}
    bool step(qint64 done, qint64 total, const QString &currentName) override
    {
        m_surface.setProgress(done, total);
        return m_inner.step(done, total, currentName);
    }

private:
    Progress &m_inner;
    ViewerSurface &m_surface;
};

} // namespace

bool LoadList(ViewerContext &c)
{
    const QString path = trimSpaces(c.dialogs.openFileName(listFileDialogRequest()));
    if (path.isEmpty())
        return false;
    c.surface.placeProgressBar();
    c.state.List1 = RecordStore::empty();
    // The grid lets go of the old list's rows too, so a reload never holds two lists.
    c.grid.clear();
    c.grid.setRows(1);
    c.surface.setGridVisible(false);

    const ListRead read = c.runner.run(QStringLiteral("読み込み"), [&](Progress &progress) {
        SurfaceProgress forward(progress, c.surface);
        return readList(path, listRecordFieldCount, forward);
    });

    c.surface.hideProgressBar();
    // Whatever was read whole is shown and counted, also when the reading ended early.
    c.state.List1 = read.store;
    const std::size_t count = read.store->count();
    c.grid.setLayout(listLayout());
    if (count > 0)
        c.grid.writeRows(RowWriting::listRows(read.store, true), GridModel::consecutiveRows(count));
    else
        c.grid.setRows(GridModel::emptyRowCount + 1);

    if (read.end != WorkEnd::Done) {
        if (count > 0)
            c.grid.setCurrentCell(int(count), gridColumnCount - 1);
        c.surface.setGridVisible(true);
        if (read.failure && read.failure->is(FailureNumber::InputPastEnd))
            c.dialogs.message(brokenListMessage(), brokenListTitle());
        else if (read.failure && read.failure->is(FailureNumber::OutOfMemory))
            c.dialogs.message(listTooLargeMessage(), brokenListTitle());
        return true;
    }
    c.grid.setCurrentCell(1, 1);
    c.surface.setFirstVisibleRow(1);
    c.surface.setGridVisible(true);
    c.surface.setCountText(countText(qsizetype(count)));
    return true;
}

} // namespace zorvik
