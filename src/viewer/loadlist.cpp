#include "viewer/loadlist.h"

#include "viewer/listloader.h"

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
    c.surface.setGridVisible(false);

    ListRead read;
    c.runner.run(QStringLiteral("読み込み"), [&](Progress &progress) {
        SurfaceProgress forward(progress, c.surface);
        read = readListStore(path, forward);
    });

    c.surface.hideProgressBar();
    c.state.List1 = read.store;
    const std::size_t count = read.store->count();
    const bool rowsReplaced = count > 0 || !read.failure;
    if (count > 0) {
        c.grid.setLayout(listLayout());
        c.grid.writeRows(RowWriting::listRows(read.store, true), GridModel::consecutiveRows(count));
    } else if (!read.failure) {
        // A list without records empties the data rows; the rows stay.
        c.grid.clear();
        c.grid.setLayout(listLayout());
    }

    if (read.failure) {
        if (count > 0)
            c.grid.setCurrentCell(int(count), gridColumnCount - 1);
        c.surface.setGridVisible(true);
        if (read.failure->is(FailureNumber::InputPastEnd))
            c.dialogs.message(brokenListMessage(), brokenListTitle());
        return rowsReplaced;
    }
    c.grid.setCurrentCell(1, 1);
    c.surface.setFirstVisibleRow(1);
    c.surface.setGridVisible(true);
    c.surface.setCountText(countText(qsizetype(count)));
    return rowsReplaced;
}

} // namespace zorvik
