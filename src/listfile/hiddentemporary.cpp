/*
 * Supplies the two path-based ends of replacing a file whole, a temporary name before the write
 * and a folder sync after the rename; the caller creates and renames the file.
 */
#include "listfile/hiddentemporary.h"

#include <QRandomGenerator>

#include <climits>

#include <fcntl.h>
#include <unistd.h>

namespace zorvik {

QByteArray temporaryNameFor(const QByteArray &target)
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int suffixLength = 6;
    // Without a slash this is -1, so the folder part below is empty and the name stays relative.
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray name = target.left(slash + 1);
    name += '.';
    // The name must still fit a directory entry when the target's nearly fills one.
    name += target.mid(slash + 1).left(NAME_MAX - 2 - suffixLength);
    name += '.';
    for (int i = 0; i < suffixLength; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

void syncFolderOf(const QByteArray &file)
{
    const qsizetype slash = file.lastIndexOf('/');
    // "a.csv" gives ".", "/a.csv" gives "/" instead of an empty path, and "/d/a.csv" gives "/d".
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : file.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

} // namespace zorvik
