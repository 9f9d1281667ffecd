#include "cli/terminalprogress.h"

#include "cli/printer.h"

#include <unistd.h>

namespace zorvik::cli {

TerminalProgress::TerminalProgress(QString title) : m_title(std::move(title)), m_shown(::isatty(STDERR_FILENO) == 1) {}

TerminalProgress::~TerminalProgress()
{
    if (m_drew)
        printer().endProgressLine();
}

bool TerminalProgress::step(qint64 done, qint64 total, const QString &currentName)
{
    if (!m_shown)
        return true;
    m_estimate.noteStep(done, total);
    // A terminal redrawn more often than this only costs the work time.
    const auto now = std::chrono::steady_clock::now();
    if (m_drew && now - m_last < std::chrono::milliseconds(100))
        return true;
    m_last = now;
    m_drew = true;
    // One line only: a wrapped line could not be redrawn in place.
    const QString name = currentName.size() > 48 ? QStringLiteral("…") + currentName.right(47) : currentName;
    printer().progressLine(m_title + QLatin1Char(' ') + m_estimate.line(name));
    return true;
}

} // namespace zorvik::cli
