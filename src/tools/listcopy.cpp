#include "tools/listcopy.h"

#include "listfile/listfilereader.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvik {

Failure stoppedByUser()
{
    return {FailureNumber::Cancelled, QStringLiteral("stopped by the user")};
}

Status readRecords(const QString &path, int fieldCount, const RecordSink &take)
{
    if (fieldCount < 1)
        return Failure{FailureNumber::InvalidArgument, QStringLiteral("a record has at least one field")};
    ListFileReader reader;
    if (Status opened = reader.open(path); !opened)
        return opened;
    std::vector<std::string_view> texts;
    std::vector<std::optional<std::string_view>> fields(static_cast<std::size_t>(fieldCount));
    while (!reader.AtEnd()) {
        if (Status read = reader.ReadRecordText(fieldCount, texts); !read)
            return read;
        std::copy(texts.begin(), texts.end(), fields.begin());
        if (Status taken = take(fields); !taken)
            return taken;
    }
    return {};
}

ReplacingListWriter::~ReplacingListWriter()
{
    discard();
}

Status ReplacingListWriter::open(const QString &path)
{
    discard();
    const QFileInfo target(path);
    if (target.fileName().isEmpty())
        return Failure{FailureNumber::FileNotFound, QStringLiteral("no file name given")};
    // A hidden name in the same folder: the rename stays on one file system,
    // and no listing of the folder takes the half-written list for a list.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = target.path() + QStringLiteral("/.zorvik-%1.tmp")
                                                      .arg(QRandomGenerator::global()->generate64(), 16, 16,
                                                           QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return failureFromErrno(errno, QStringLiteral("create a file beside ") + path);
        ::close(fd);
        m_temporary = candidate;
        m_target = path;
        if (Status opened = m_writer.open(candidate); !opened) {
            discard();
            return opened;
        }
        return {};
    }
    return Failure{FailureNumber::Other, QStringLiteral("no free temporary name beside ") + path};
}

Status ReplacingListWriter::commit()
{
    if (m_temporary.isEmpty())
        return Failure{FailureNumber::Other, QStringLiteral("the list file is not open for writing")};
    if (Status closed = m_writer.close(); !closed) {
        discard();
        return closed;
    }
    const QByteArray temporary = QFile::encodeName(m_temporary);
    const QByteArray target = QFile::encodeName(m_target);
    // The new list keeps the old one's permissions: a private list stays private.
    struct stat old {};
    if (::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        (void)::chmod(temporary.constData(), old.st_mode & 07777);
    if (std::rename(temporary.constData(), target.constData()) != 0) {
        const Failure failure = failureFromErrno(errno, QStringLiteral("replace ") + m_target);
        discard();
        return failure;
    }
    m_temporary.clear();
    return {};
}

void ReplacingListWriter::discard()
{
    (void)m_writer.close();
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
}

} // namespace zorvik
