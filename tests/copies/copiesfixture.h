#pragma once

#include "listfile/listrecord.h"
#include "testfiles.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace zorvik::test {

/// One file of a disc as a fixture describes it: where it is, its exact size,
/// which content it holds (the same number, the same bytes) and its CRC text.
struct DiscFile {
    QString folder;
    QString name;
    std::int64_t size = 0;
    int content = -1;  ///< -1: its content was not read (no hash, no CRC)
    QString crc;       ///< the list's CRC text; empty when the content was not read
};

/// The list record of a file: its size text from its exact size.
ListRecord recordOf(const DiscFile &file);

/// Writes `name` (a CP932 list of `files`) into `folder` and, when
/// `withFacts`, its facts file with each file's exact size and, where its
/// content was read, a hash made of the content's number. Gives the list's path.
QString writeDisc(const TempFolder &folder, const QString &name, const std::vector<DiscFile> &files, bool withFacts);

} // namespace zorvik::test
