#include "viewer/listreading.h"

#include "viewer/viewertexts.h"

namespace zorvik {

ListReadOutcome readListFile(const QString &path, Progress &progress)
{
    return readList(path, listRecordFieldCount, progress);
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
