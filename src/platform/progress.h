#pragma once

#include "platform/failure.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace zorvik {

/// Reports how far a long piece of work has come, and is the one way the
/// work is asked to stop: every long step (a list read, a file's CRC, an
/// archive's test) is handed one and asks it between its blocks. Called from
/// the thread that does the work, at most every few milliseconds' worth of it.
class Progress {
public:
    virtual ~Progress() = default;
    /// Returns false when the user asked to stop.
    virtual bool step(qint64 done, qint64 total, const QString &currentName) = 0;
    /// The bytes the work has read so far and will read in all (0 when that
    /// is not known), told before the step they go with: a display shows them
    /// beside the count, moves its bar by them and tells the time left.
    /// Anything else ignores them.
    virtual void bytes(qint64 done, qint64 total)
    {
        (void)done;
        (void)total;
    }
};

/// Progress that never stops the work.
class NoProgress final : public Progress {
public:
    bool step(qint64, qint64, const QString &) override { return true; }
};

/// Progress that goes on until `stop()` is called, from any thread: for the
/// helpers of a piece of work, which stop with it but report to nobody.
class StopSwitch final : public Progress {
public:
    bool step(qint64, qint64, const QString &) override { return !stopped(); }
    void stop() { m_stopped.store(true); }
    bool stopped() const { return m_stopped.load(); }

private:
    std::atomic<bool> m_stopped{false};
};

/// Asks `inner` with the figures the work shows, whatever a step inside one
/// of its items reports (the bytes of one file's CRC, the blocks of one
/// list): the display stays on the item while a stop is still seen there.
class ShownFigures final : public Progress {
public:
    ShownFigures(Progress &inner, const qint64 &done, const qint64 &total, const QString &name)
        : m_inner(inner), m_done(done), m_total(total), m_name(name)
    {
    }
    /// From now on a step inside the item (a CRC's, asked with the bytes read
    /// of the file) tells `inner` the bytes of the work: the item starts after
    /// `itemStart` of them, of `bytesTotal` (0 when not known). A single large
    /// file then moves the bar as it is read.
    void countBytes(const qint64 &itemStart, const qint64 &bytesTotal)
    {
        m_itemStart = &itemStart;
        m_bytesTotal = &bytesTotal;
    }
    bool step(qint64 done, qint64, const QString &) override
    {
        if (m_itemStart)
            m_inner.bytes(*m_itemStart + (done > 0 ? done : 0), *m_bytesTotal);
        return m_inner.step(m_done, m_total, m_name);
    }
    void bytes(qint64 done, qint64 total) override { m_inner.bytes(done, total); }

private:
    Progress &m_inner;
    const qint64 &m_done;
    const qint64 &m_total;
    const QString &m_name;
    const qint64 *m_itemStart = nullptr;
    const qint64 *m_bytesTotal = nullptr;
};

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
class ProgressThrottle final : public Progress {
public:
    explicit ProgressThrottle(Progress &progress, int checkEvery = 64)
        : m_progress(progress), m_checkEvery(checkEvery) {}
    /// Returns false when the user asked to stop.
    bool step(qint64 done, qint64 total, const QString &currentName) override;
    void bytes(qint64 done, qint64 total) override { m_progress.bytes(done, total); }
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
