#pragma once

#include "platform/progress.h"
#include "platform/progressestimate.h"

#include <QString>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace zorvik::test {

/// A display's view of a slow reader: every step it is told takes longer
/// than the throttle's gap, so the work's next step inside a file is let
/// through. Keeps, for every step, the bar's part as a display works it out.
class BytesSeen final : public Progress {
public:
    struct Seen {
        qint64 bytesDone;
        qint64 bytesTotal;
        std::optional<double> fraction;
    };

    bool step(qint64 done, qint64 total, const QString &) override
    {
        m_estimate.noteStep(done, total);
        seen.push_back({m_bytesDone, m_bytesTotal, m_estimate.fraction()});
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        return true;
    }
    void bytes(qint64 done, qint64 total) override
    {
        m_bytesDone = done;
        m_bytesTotal = total;
        m_estimate.noteBytes(done, total);
    }

    /// Whether a step showed the bar part way by the bytes, of a known total.
    bool sawPartWay() const
    {
        for (const Seen &s : seen) {
            if (s.bytesTotal > 0 && s.bytesDone > 0 && s.bytesDone < s.bytesTotal && s.fraction
                && *s.fraction > 0.0 && *s.fraction < 1.0)
                return true;
        }
        return false;
    }

    std::vector<Seen> seen;

private:
    ProgressEstimate m_estimate;
    qint64 m_bytesDone = -1;
    qint64 m_bytesTotal = 0;
};

} // namespace zorvik::test
