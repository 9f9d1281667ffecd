#include "platform/regularfile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvik {

namespace {

Result<std::int64_t> regularFileSize(int fd, const QString &path)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return failureFromErrno(errno, path);
    if (S_ISDIR(status.st_mode))
        return failureFromErrno(EISDIR, path);
    if (!S_ISREG(status.st_mode))
        return Failure{FailureNumber::Other, path + QStringLiteral(": not a regular file")};
    return std::int64_t(status.st_size);
}

} // namespace

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Status RegularFile::open(const QString &path)
{
    if (m_fd >= 0)
        ::close(release());
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return Failure{FailureNumber::FileNotFound, QStringLiteral("no file name given")};
    // O_NONBLOCK so a FIFO or a device node cannot hang the open. Only a
    // regular file is kept, and the flag does nothing to the reads of one
    // (open(2)), so it stays: a catalogue opens thousands of files.
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return failureFromErrno(errno, path);
    const Result<std::int64_t> size = regularFileSize(fd, path);
    if (!size) {
        ::close(fd);
        return size.failure();
    }
    m_fd = fd;
    m_size = *size;
    return {};
}

int RegularFile::release()
{
    const int fd = m_fd;
    m_fd = -1;
    m_size = 0;
    return fd;
}

} // namespace zorvik
