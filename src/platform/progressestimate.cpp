/*
 * Turns the latest byte and step counts into display text. The note methods only store figures;
 * fraction() prefers bytes to steps, secondsLeft() extrapolates from it, and text() and line()
 * join the results. The clock moves only in noteStep, so bytes noted alone leave the elapsed time
 * as it was.
 */
#include "platform/progressestimate.h"

#include "platform/texts.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace zorvik {

namespace {

/// Before this, the pace says little: a guess of the time left would jump about.
constexpr std::chrono::seconds settled{2};

} // namespace

QString shownBytes(qint64 bytes)
{
    return QLocale::c().formattedDataSize(std::max<qint64>(bytes, 0), 1, QLocale::DataSizeTraditionalFormat);
}

void ProgressEstimate::noteStep(qint64 done, qint64 total, Clock::time_point now)
{
    m_done = done;
    m_total = total;
    m_now = now;
}

std::optional<double> ProgressEstimate::fraction() const
{
    // m_bytesDone is -1 until bytes are first noted; an unknown byte total falls through to the
    // step count.
    if (m_bytesTotal > 0 && m_bytesDone >= 0)
        return std::clamp(double(m_bytesDone) / double(m_bytesTotal), 0.0, 1.0);
    if (m_total > 0)
        return std::clamp(double(m_done) / double(m_total), 0.0, 1.0);
    return std::nullopt;
}

std::optional<qint64> ProgressEstimate::secondsLeft() const
{
    const std::optional<double> part = fraction();
    const double elapsed = std::chrono::duration<double>(m_now - m_start).count();
    if (!part || *part < 0.01 || *part >= 1.0 || m_now - m_start < settled)
        return std::nullopt;
    // Assumes an even pace: a quarter done in 10 s gives 10 * 0.75 / 0.25 = 30 s. Rounding up
    // keeps unfinished work from showing 0.
    return qint64(std::ceil(elapsed * (1.0 - *part) / *part));
}

QString ProgressEstimate::figures() const
{
    // A work that counts only its bytes (a list read) shows no count of 0.
    QStringList parts;
    // With neither a total nor bytes, a plain 0 still shows, so the text is never empty.
    if (m_total > 0)
        parts << QStringLiteral("%1 / %2").arg(m_done).arg(m_total);
    else if (m_done > 0 || m_bytesDone < 0)
        parts << QString::number(m_done);
    if (m_bytesDone >= 0)
        parts << shownBytes(m_bytesDone) + (m_bytesTotal > 0 ? QStringLiteral(" / ") + shownBytes(m_bytesTotal) : QString());
    QString text = parts.join(QStringLiteral("　"));
    // Cut off, not rounded: 0.999 shows as 99%, and 100% waits for the end.
    if (const std::optional<double> part = fraction())
        text += QStringLiteral("（%1%）").arg(int(*part * 100));
    return text;
}

QString ProgressEstimate::text(const QString &name) const
{
    QString text = figures() + QLatin1Char('\n') + name;
    if (const std::optional<qint64> left = secondsLeft())
        text += QLatin1Char('\n') + common_text::timeLeft(*left);
    return text;
}

QString ProgressEstimate::line(const QString &name) const
{
    QString text = figures();
    if (const std::optional<qint64> left = secondsLeft())
        text += QLatin1Char(' ') + common_text::timeLeft(*left);
    return name.isEmpty() ? text : text + QLatin1Char(' ') + name;
}

} // namespace zorvik
