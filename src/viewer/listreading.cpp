#include "viewer/listreading.h"

#include "viewer/viewertexts.h"

namespace zorvik {

ListRead readListShown(ViewerContext &c, const QString &path)
{
    c.surface.placeProgressBar();
    ListRead outcome = c.runner.run(viewertexts::loadingTitle(), [&](Progress &progress) {
        SurfaceProgress forward(progress, c.surface);
        return readListFile(path, forward);
    });
    c.surface.hideProgressBar();
    return outcome;
}

} // namespace zorvik
