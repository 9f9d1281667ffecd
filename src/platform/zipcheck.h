#pragma once

#include "platform/progress.h"

#include <QString>

namespace zorvik {

enum class ZipVerdict {
    Sound,   ///< opens with consistency checks, every member reads whole with a matching CRC-32
    Damaged, ///< damaged, no archive at all, or a member that cannot be verified
    /// The file is there but the system would not let it be read (no
    /// permission, a read error of the disc): nothing is known of the archive.
    Unreadable,
};

/// Tests a ZIP archive. A member that cannot be verified (encrypted, or
/// packed with a method libzip cannot decode) counts as damaged: a test that
/// could not look must not pass, and so do members whose data overlaps,
/// which no archiver writes, and a member that inflates past the size it
/// claims, which is stopped there. `progress` is asked between read blocks
/// (with the members begun of the archive's count); the outcome is
/// cancelled when it said stop before the test was over.
Outcome<ZipVerdict> testZipArchive(const QString &path, Progress &progress);

/// testZipArchive read to its end whatever happens meanwhile.
ZipVerdict testZipArchive(const QString &path);

/// The same with the members tested one at a time, for a caller that tests
/// several archives at once: their threads have the cores already.
ZipVerdict testZipArchiveOnOneThread(const QString &path);

} // namespace zorvik
