#include "viewer/listreading.h"

#include "viewer/viewertexts.h"

namespace zorvik {

namespace {

/// A list's reading counts its bytes: the dialog shows them as bytes, with the time left.
class ListBytes final : public Progress {
public:
    explicit ListBytes(Progress &inner) : m_inner(inner) {}
    bool step(qint64 done, qint64 total, const QString &currentName) override
    {
        m_inner.bytes(done, total);
        return m_inner.step(0, 0, currentName);
    }

private:
    Progress &m_inner;
};

} // namespace

ListRead readListShown(ViewerContext &c, const QString &path)
{
    c.surface.placeProgressBar();
    ListRead outcome = c.runner.run(viewertexts::loadingTitle(), [&](Progress &progress) {
        ListBytes asBytes(progress);
        SurfaceProgress forward(asBytes, c.surface);
        return readListFile(path, forward);
    });
    c.surface.hideProgressBar();
    return outcome;
}

} // namespace zorvik
