#pragma once

#include "platform/failure.h"
#include "listfile/listrecord.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace zorvik {

/// Reads a list one record at a time, for a caller that picks the number of
/// fields record by record; a whole list is read faster by readList. The
/// whole file is decoded once on open, by the same rules and scanner.
class ListFileReader {
public:
    ListFileReader();
    ~ListFileReader();
    ListFileReader(const ListFileReader &) = delete;
    ListFileReader &operator=(const ListFileReader &) = delete;

    /// A missing file gives FileNotFound; a folder or an unreadable file another failure.
    Status open(const QString &path);
    /// True when no unread byte is left; blank lines at the end that no comma
    /// comes before are passed over.
    bool AtEnd() const;
    /// N fields, or InputPastEnd when the data ends before the N-th field,
    /// or OtherLayout when the record is not one line of N fields; the
    /// records read before stay as they were.
    Result<QStringList> ReadRecord(int fieldCount);
    /// Six fields as a ListRecord.
    Result<ListRecord> ReadListRecord();
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zorvik
