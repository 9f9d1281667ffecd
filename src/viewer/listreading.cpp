#include "viewer/listreading.h"

#include "viewer/listloader.h"
#include "viewer/viewertexts.h"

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

ListReadOutcome readListFile(const QString &path, Progress &progress)
{
    ListRead read = readListStore(path, progress);
    ListReadOutcome outcome{std::move(read.store), WorkEnd::Done, std::move(read.failure)};
    if (outcome.failure)
        outcome.end = outcome.failure->is(FailureNumber::Cancelled) ? WorkEnd::Cancelled : WorkEnd::Failed;
    return outcome;
}

ListReadOutcome readListShown(ViewerContext &c, const QString &path)
{
    c.surface.placeProgressBar();
    ListReadOutcome outcome = c.runner.run(viewertexts::loadingTitle(), [&](Progress &progress) {
        SurfaceProgress forward(progress, c.surface);
        return readListFile(path, forward);
    });
    c.surface.hideProgressBar();
    return outcome;
}

} // namespace zorvik
