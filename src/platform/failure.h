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

} // namespace zorvik
