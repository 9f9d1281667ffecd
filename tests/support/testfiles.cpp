/*
 * Gives a test its files: contents go through QFile, while modification times and raw names go
 * through POSIX calls on encoded paths. A write, open or touch that fails is reported without
 * ending the test, whereas createRawName hands the failure back to its caller.
 */
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace zorvik::test {

TempFolder::TempFolder()
{
    EXPECT_TRUE(m_dir.isValid());
}

/// Removed by its bytes: QTemporaryDir's own removal goes through QString
/// names and leaves behind the files whose names are not UTF-8, which several
/// tests make on purpose.
TempFolder::~TempFolder()
{
    std::error_code ignored;
    // Passing an error code makes a failed removal end there instead of throwing out of the
    // destructor.
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(m_dir.path()).toStdString()), ignored);
}

QString TempFolder::write(const QString &name, const QByteArray &bytes) const
{
    const QString full = file(name);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile out(full);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << full.toStdString();
    out.write(bytes);
    // Leaving the scope closes and flushes `out`, so the caller finds the bytes on disk.
    return full;
}

void TempFolder::touch(const QString &name, std::int64_t secondsSinceEpoch) const
{
    struct utimbuf times {};
    times.actime = static_cast<time_t>(secondsSinceEpoch);
    times.modtime = static_cast<time_t>(secondsSinceEpoch);
    EXPECT_EQ(::utime(QFile::encodeName(file(name)).constData(), &times), 0);
}

bool createRawName(const QString &folder, const QByteArray &name)
{
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    // O_EXCL makes a name that already exists a failure, so true means this call created it.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

QByteArray readAll(const QString &path)
{
    QFile in(path);
    // A file that cannot be opened reads as empty, just like an empty one; a test that must tell
    // them apart checks existence too.
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

QString dataFile(const QString &name)
{
    return QStringLiteral(ZORVIK_TEST_DATA "/") + name;
}

} // namespace zorvik::test
