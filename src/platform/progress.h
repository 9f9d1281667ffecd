#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace zorvik {

/// Reports how far a long piece of work has come. Called from the thread that
/// does the work, at most every few milliseconds' worth of it.
class Progress {
public:
    virtual ~Progress() = default;
    /// Returns false when the user asked to stop.
    virtual bool step(qint64 done, qint64 total, const QString &currentName) = 0;
};

/// Asked between the blocks of one long step (a file's CRC, an archive's
/// test): true once the user asked to stop. An empty check never stops.
using CancelCheck = std::function<bool()>;

/// Progress that never stops the work.
class NoProgress final : public Progress {
public:
    bool step(qint64, qint64, const QString &) override { return true; }
};

/// How a long piece of work ended. Cancel is not a failure: the work's
/// result says which of the three it was.
enum class WorkEnd { Done, Cancelled, Failed };

/// Runs the long middle of an action and hands back what the work returns.
/// The window runs it on a worker thread behind a modal progress dialog; the
/// command line and the tests run it in place. Prompts and closing messages
/// stay outside, on the caller's thread.
class WorkRunner {
public:
    virtual ~WorkRunner() = default;

    /// Runs `work(progress)` and returns its value (nothing for void work).
    template <typename Work>
    auto run(const QString &title, Work &&work) -> std::invoke_result_t<Work &, Progress &>
    {
        using Value = std::invoke_result_t<Work &, Progress &>;
        if constexpr (std::is_void_v<Value>) {
            execute(title, [&work](Progress &progress) { work(progress); });
        } else {
            std::optional<Value> value;
            execute(title, [&work, &value](Progress &progress) { value.emplace(work(progress)); });
            return std::move(*value);
        }
    }

protected:
    /// Runs the work to its end (on whichever thread) and returns after it.
    virtual void execute(const QString &title, const std::function<void(Progress &)> &work) = 0;
};

/// Runs the work in place with the given progress (by default one that never cancels).
class InlineWorkRunner final : public WorkRunner {
public:
    InlineWorkRunner() = default;
    explicit InlineWorkRunner(Progress &progress) : m_progress(&progress) {}

protected:
    void execute(const QString &, const std::function<void(Progress &)> &work) override
    {
        NoProgress none;
        work(m_progress ? *m_progress : none);
    }

private:
    Progress *m_progress = nullptr;
};

/// Throttles calls to a Progress so the hot loop only pays for a clock read
/// every `checkEvery` items.
class ProgressThrottle {
public:
    explicit ProgressThrottle(Progress &progress, int checkEvery = 64)
        : m_progress(progress), m_checkEvery(checkEvery) {}
    /// Returns false when the user asked to stop.
    bool step(qint64 done, qint64 total, const QString &currentName);
    /// Always reports (for the start and the end of the work).
    bool force(qint64 done, qint64 total, const QString &currentName)
    {
        return m_progress.step(done, total, currentName);
    }

private:
    Progress &m_progress;
    int m_checkEvery;
    int m_sinceCheck = 0;
    qint64 m_lastReportNs = 0;
};

} // namespace zorvik
