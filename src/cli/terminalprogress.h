#pragma once

#include "platform/progress.h"
#include "platform/progressestimate.h"

#include <chrono>

namespace zorvik::cli {

/// Shows how far the work has come on one line of standard error, redrawn in
/// place, when standard error is a terminal; elsewhere it stays silent, so
/// scripts and logs see only the messages.
class TerminalProgress final : public Progress {
public:
    explicit TerminalProgress(QString title);
    ~TerminalProgress() override; ///< ends the line it drew

    bool step(qint64 done, qint64 total, const QString &currentName) override;
    void bytes(qint64 done, qint64 total) override { m_estimate.noteBytes(done, total); }

private:
    ProgressEstimate m_estimate;
    QString m_title;
    bool m_shown;
    bool m_drew = false;
    std::chrono::steady_clock::time_point m_last{};
};

/// Runs the work in place, its progress on standard error under the work's
/// own title; the line goes again when the work ends, before any message.
class TerminalWorkRunner final : public WorkRunner {
protected:
    void execute(const QString &title, const std::function<void(Progress &)> &work) override
    {
        TerminalProgress progress(title);
        work(progress);
    }
};

} // namespace zorvik::cli
