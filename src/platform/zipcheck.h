#pragma once

#include <QString>

namespace zorvik {

/// Tests a ZIP archive: non-zero when it opens with consistency checks and
/// every member reads to its end with a matching CRC-32; 0 for a damaged
/// archive or a file that is no archive. A member that cannot be verified
/// (encrypted, or packed with a method libzip cannot decode) gives 0 too, and
/// so do members whose data overlaps, which no archiver writes.
/// `mode` is accepted for the caller's sake; only the full test exists.
int UnZipCheckArchive(const QString &path, int mode = 2);

} // namespace zorvik
