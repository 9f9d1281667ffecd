#pragma once

#include "platform/failure.h"

#include <QString>

#include <cstdint>

namespace zorvik {

/// A regular file open for reading; the descriptor closes with the object.
/// Every reader of a user-chosen path goes through it, so a FIFO or a device
/// picked by mistake fails at once instead of blocking the open or reading
/// for ever.
class RegularFile {
public:
    RegularFile() = default;
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;
    ~RegularFile();

    /// An empty or missing path gives FileNotFound, a folder EISDIR's failure,
    /// anything else that is no regular file Other.
    [[nodiscard]] Status open(const QString &path);

    int fd() const { return m_fd; }
    /// The length at open; only a hint, as the file may change while it is read.
    std::int64_t size() const { return m_size; }
    /// Gives the descriptor to a new owner (fdopen) and forgets it.
    int release();

private:
    int m_fd = -1;
    std::int64_t m_size = 0;
};

} // namespace zorvik
