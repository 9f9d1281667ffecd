#pragma once

#include "platform/failure.h"
#include "listfile/listrecord.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace zorvik {

/// Reads list files by the shared reading rules. The whole file is decoded
/// once on open (CP932, or UTF-8 after a BOM).
class ListFileReader {
public:
    ListFileReader();
    ~ListFileReader();
    ListFileReader(const ListFileReader &) = delete;
    ListFileReader &operator=(const ListFileReader &) = delete;

    /// A missing file gives FileNotFound; a folder or an unreadable file another failure.
    Status open(const QString &path);
    /// True when nothing but line ends is left, so a trailing blank line is no broken record.
    bool AtEnd() const;
    /// N fields, or InputPastEnd when the data ends before the N-th field;
    /// the records read before stay as they were.
    Result<QStringList> ReadRecord(int fieldCount);
    /// Six fields as a ListRecord.
    Result<ListRecord> ReadListRecord();
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zorvik
