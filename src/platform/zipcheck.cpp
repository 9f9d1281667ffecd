#include "platform/zipcheck.h"

#include "platform/regularfile.h"

#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace zorvik {

namespace {

/// Every member streams through one buffer of this size, so memory stays
/// bounded whatever sizes an archive's directory claims.
constexpr std::size_t ReadBlockSize = 64 * 1024;

/// Reads one member to its end. libzip compares the CRC-32 and the length of
/// what it decompressed with the directory only when the end is reached, so
/// the whole member must be read, and a read error, a length other than the
/// stated one or an error on closing all mean damage.
/// An encrypted member cannot be verified without its password, and a check
/// that could not verify must not pass, so it counts as damaged; the same
/// holds for a compression method libzip cannot decode.
ZipVerdict testMember(zip_t *archive, zip_uint64_t index, std::vector<char> &buffer, const CancelCheck &cancelled)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0)
        return ZipVerdict::Damaged;
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        return ZipVerdict::Damaged;

    zip_file_t *member = zip_fopen_index(archive, index, 0);
    if (member == nullptr)
        return ZipVerdict::Damaged;

    bool sound = true;
    bool stopped = false;
    zip_uint64_t total = 0;
    for (;;) {
        if (cancelled && cancelled()) {
            stopped = true;
            break;
        }
        const zip_int64_t count = zip_fread(member, buffer.data(), buffer.size());
        if (count < 0) {
            sound = false;
            break;
        }
        if (count == 0)
            break;
        total += static_cast<zip_uint64_t>(count);
    }
    if (zip_fclose(member) != 0)
        sound = false;
    if (stopped)
        return ZipVerdict::Stopped;
    if (sound && (stat.valid & ZIP_STAT_SIZE) && total != stat.size)
        sound = false;
    return sound ? ZipVerdict::Sound : ZipVerdict::Damaged;
}

/// Opens the path ourselves so that only a non-empty regular file reaches
/// libzip: an empty file is no archive (some libzip versions and flags take it
/// for an empty one), and a FIFO or a device named .zip would block or never end.
FILE *openRegularFile(const QString &path, std::int64_t &size)
{
    RegularFile file;
    if (!file.open(path) || file.size() <= 0)
        return nullptr;
    size = file.size();
    FILE *stream = ::fdopen(file.fd(), "rb");
    if (stream != nullptr)
        file.release();
    return stream;
}

/// Members of a sound archive lie apart inside the file, so their compressed
/// sizes add up to no more than its length. Members that overlap (the
/// non-recursive bomb: thousands of entries whose data all runs into one
/// kernel) would make the test inflate the same bytes once per entry, so they
/// count as damage before any member is read.
bool membersFitTheFile(zip_t *archive, zip_uint64_t count, std::int64_t fileSize)
{
    auto room = static_cast<zip_uint64_t>(fileSize);
    for (zip_uint64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_COMP_SIZE)
            || stat.comp_size > room)
            return false;
        room -= stat.comp_size;
    }
    return true;
}

} // namespace

ZipVerdict testZipArchive(const QString &path, const CancelCheck &cancelled)
{
    std::int64_t fileSize = 0;
    FILE *file = openRegularFile(path, fileSize);
    if (file == nullptr)
        return ZipVerdict::Damaged;

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_filep_create(file, 0, -1, &error);
    if (source == nullptr) {
        zip_error_fini(&error);
        std::fclose(file);
        return ZipVerdict::Damaged;
    }
    // The source now owns the file: freeing the source or the archive closes it.
    zip_t *archive = zip_open_from_source(source, ZIP_CHECKCONS | ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (archive == nullptr) {
        zip_source_free(source);
        return ZipVerdict::Damaged;
    }

    ZipVerdict verdict = ZipVerdict::Sound;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || !membersFitTheFile(archive, static_cast<zip_uint64_t>(count), fileSize)) {
        verdict = ZipVerdict::Damaged;
    } else {
        std::vector<char> buffer(ReadBlockSize);
        for (zip_uint64_t index = 0; verdict == ZipVerdict::Sound && index < static_cast<zip_uint64_t>(count); ++index)
            verdict = testMember(archive, index, buffer, cancelled);
    }
    zip_discard(archive);
    return verdict;
}

} // namespace zorvik
