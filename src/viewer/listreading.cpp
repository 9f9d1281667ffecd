#include "viewer/listreading.h"

#include "viewer/listloader.h"
#include "viewer/viewertexts.h"

namespace zorvik {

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
