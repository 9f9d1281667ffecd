#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>
#include <vector>

namespace zorvik::test {

/// What reading a whole list gives: its records, whether the data ended
/// inside a record (input past end of file), and the line (from 1) of the
/// first record that is not one line of the fields read (0: none was).
struct ReferenceRead {
    std::vector<QStringList> records;
    bool broken = false;
    std::size_t otherLayoutLine = 0;

    bool operator==(const ReferenceRead &) const = default;
};

std::ostream &operator<<(std::ostream &os, const ReferenceRead &read);

/// A plain reader written straight from the list reading rules, one
/// character at a time, sharing no code with the program's scanner: the
/// yardstick the real readers are checked against.
ReferenceRead referenceReadText(const QString &text, int fieldsPerRecord);

/// The same for a file's bytes, decoded by the list rule (UTF-8 after a BOM,
/// else CP932, else UTF-8 when the whole file is that).
ReferenceRead referenceReadBytes(const QByteArray &bytes, int fieldsPerRecord);

} // namespace zorvik::test
