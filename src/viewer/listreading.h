#pragma once

#include "platform/failure.h"
#include "platform/progress.h"
#include "listfile/listreader.h"
#include "listfile/recordstore.h"
#include "viewer/viewercontext.h"

#include <QString>

#include <memory>
#include <optional>

namespace zorvik {

/// Feeds the window's progress bar from the same steps the runner sees.
class SurfaceProgress final : public Progress {
public:
    SurfaceProgress(Progress &inner, ViewerSurface &surface) : m_inner(inner), m_surface(surface) {}
    bool step(qint64 done, qint64 total, const QString &currentName) override
    {
        m_surface.setProgress(done, total);
        return m_inner.step(done, total, currentName);
    }
    void bytes(qint64 done, qint64 total) override { m_inner.bytes(done, total); }

private:
    Progress &m_inner;
    ViewerSurface &m_surface;
};

/// Reads a list on the viewer's runner, with the progress bar laid over the
/// status bar for as long as the reading lasts.
ListRead readListShown(ViewerContext &context, const QString &path);

} // namespace zorvik
