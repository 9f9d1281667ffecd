#pragma once

#include <QByteArray>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zorvik {

/// An open folder for stats relative to it; where it cannot be opened, stats
/// go by whole path and fail as they always did.
class OpenFolder {
public:
    explicit OpenFolder(const QByteArray &rawPath, int extraFlags = 0)
        : m_fd(::open(rawPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | extraFlags)), m_error(errno)
    {
    }
    ~OpenFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenFolder(const OpenFolder &) = delete;
    OpenFolder &operator=(const OpenFolder &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    int error() const { return m_error; }

private:
    int m_fd;
    int m_error;
};

} // namespace zorvik
