/*
 * Thins out progress reports, first by call count, then by time.
 */
#include "platform/progress.h"

#include <chrono>

namespace zorvik {

bool ProgressThrottle::step(qint64 done, qint64 total, const QString &currentName)
{
    if (++m_sinceCheck < m_checkEvery)
        return true;
    m_sinceCheck = 0;
    const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    // A swallowed step answers true, so a stop is noticed only at the next one passed on.
    if (now - m_lastReportNs < 20'000'000)
        return true;
    m_lastReportNs = now;
    return m_progress.step(done, total, currentName);
}

} // namespace zorvik
