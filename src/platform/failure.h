#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace zorvik {

/// The run-time failure numbers the actions answer. Every other failure an
/// action meets is mapped onto one of these or onto `Other`, which the actions
/// end on silently.
enum class FailureNumber : int {
    Other = 0,
    InvalidArgument = 5,
    OutOfMemory = 7,
    FileNotFound = 53,
    InputPastEnd = 62,
    /// A list whose records are not one line of the fields read: a list of
    /// another layout, or one whose lines differ.
    OtherLayout = 321,
    DeviceUnavailable = 68,
    InvalidIndex = 381,
    /// No run-time number: the list writer would not write a record whose
    /// field cannot be read back as it is (a double quote). Nothing of that
    /// record was written; the file stays open and whole.
    RecordRefused = 1000,
};

struct Failure {
    FailureNumber number = FailureNumber::Other;
    QString reason; ///< the system's own words, for logs and the command line

    bool is(FailureNumber n) const { return number == n; }
};

/// Failure from errno, mapping ENOENT/ENOTDIR onto "file not found".
Failure failureFromErrno(int errorNumber, const QString &what);

/// A value or the failure that prevented it.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Failure failure) : m_state(std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T &value() const & { return std::get<0>(m_state); }
    T &value() & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    const T &operator*() const & { return value(); }
    const T *operator->() const { return &value(); }
    const Failure &failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, Failure> m_state;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)) {}

    bool ok() const { return !m_failure.has_value(); }
    explicit operator bool() const { return ok(); }
    const Failure &failure() const { return *m_failure; }

private:
    std::optional<Failure> m_failure;
};

using Status = Result<void>;

/// How a piece of work ended. Cancelled is no failure: the user stopped it.
enum class WorkEnd { Done, Cancelled, Failed };

/// How one run of an action (a write-out, a list tool) ended: as its work
/// did, or before any work when nothing was chosen.
enum class ActionEnd {
    NothingChosen, ///< the dialog was cancelled or gave an empty answer
    Done,          ///< the work is done and its closing message shown
    Cancelled,     ///< the user stopped the work; no file changed
    Failed,        ///< a failure ended it; the outcome's `failure` tells which
};

/// What a piece of work that may be stopped hands back: its value when it
/// was done, nothing when it was cancelled, or the failure that ended it.
template <typename T>
class [[nodiscard]] Outcome {
public:
    Outcome(T value) : m_state(std::move(value)) {}
    Outcome(Failure failure) : m_state(std::move(failure)) {}
    Outcome(Result<T> result)
        : m_state(result ? State(std::move(result).value()) : State(result.failure()))
    {
    }
    static Outcome cancelled() { return Outcome(Cancel{}); }

    WorkEnd end() const
    {
        return m_state.index() == 0 ? WorkEnd::Done : m_state.index() == 1 ? WorkEnd::Cancelled : WorkEnd::Failed;
    }
    bool done() const { return m_state.index() == 0; }
    bool isCancelled() const { return m_state.index() == 1; }
    bool failed() const { return m_state.index() == 2; }
    const T &value() const & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    const T &operator*() const & { return value(); }
    const Failure &failure() const { return std::get<2>(m_state); }
    /// The value or the failure; only for an outcome that was not cancelled.
    Result<T> result() const & { return done() ? Result<T>(value()) : Result<T>(failure()); }

private:
    struct Cancel {};
    using State = std::variant<T, Cancel, Failure>;
    explicit Outcome(Cancel cancel) : m_state(cancel) {}
    State m_state;
};

template <>
class [[nodiscard]] Outcome<void> {
public:
    Outcome() = default;
    Outcome(Failure failure) : m_end(WorkEnd::Failed), m_failure(std::move(failure)) {}
    Outcome(Status status) : m_end(status ? WorkEnd::Done : WorkEnd::Failed)
    {
        if (!status)
            m_failure = status.failure();
    }
    static Outcome cancelled()
    {
        Outcome outcome;
        outcome.m_end = WorkEnd::Cancelled;
        return outcome;
    }

    WorkEnd end() const { return m_end; }
    bool done() const { return m_end == WorkEnd::Done; }
    bool isCancelled() const { return m_end == WorkEnd::Cancelled; }
    bool failed() const { return m_end == WorkEnd::Failed; }
    const Failure &failure() const { return *m_failure; }

private:
    WorkEnd m_end = WorkEnd::Done;
    std::optional<Failure> m_failure;
};

} // namespace zorvik
