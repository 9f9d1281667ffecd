#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace zorvik {

/// What a progress display tells from the reports of one piece of work: how
/// far it has come (by its bytes where their total is known, else by its
/// count) and, once that can be judged, the time left at the pace so far.
class ProgressEstimate {
public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressEstimate(Clock::time_point start = Clock::now()) : m_start(start) {}

    void noteBytes(qint64 done, qint64 total)
    {
        m_bytesDone = done;
        m_bytesTotal = total;
    }
    void noteStep(qint64 done, qint64 total, Clock::time_point now = Clock::now());

    /// The part done, 0 to 1; nothing while no total is known.
    std::optional<double> fraction() const;
    /// Whole seconds left; nothing in the first seconds or before a hundredth is done.
    std::optional<qint64> secondsLeft() const;

    /// The display's lines: the count (and its share), the bytes, the name,
    /// then the time left once it is known.
    QString text(const QString &name) const;
    /// The same on one line, for a terminal.
    QString line(const QString &name) const;

private:
    QString figures() const;

    Clock::time_point m_start;
    Clock::time_point m_now = m_start;
    qint64 m_done = 0;
    qint64 m_total = 0;
    qint64 m_bytesDone = -1;
    qint64 m_bytesTotal = 0;
};

/// A count of bytes as a display shows it: "512 B", "1.2 MB", "4.0 GB".
QString shownBytes(qint64 bytes);

} // namespace zorvik
