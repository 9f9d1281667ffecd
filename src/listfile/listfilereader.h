#pragma once

#include "platform/failure.h"
#include "listfile/listrecord.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string_view>
#include <vector>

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
    /// The same as UTF-8 views into the reader's text, valid until it closes,
    /// for callers that pass fields on without making QStrings.
    Status ReadRecordText(int fieldCount, std::vector<std::string_view> &fields);
    /// Six fields as a ListRecord.
    Result<ListRecord> ReadListRecord();
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zorvik
