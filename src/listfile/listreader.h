#pragma once

#include "listfile/listlayout.h"
#include "listfile/listfiletexts.h"
#include "listfile/listrecord.h"
#include "listfile/recordstore.h"
#include "platform/failure.h"
#include "platform/progress.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace zorvik {

/// What reading a list gives: the records read whole, in file order (also
/// when the reading ended early), how it ended, and the failure when it
/// failed: InputPastEnd for a record cut short, OtherLayout for a line that
/// is no record of the fields read (`layout` then says what the list seems
/// to be), OutOfMemory for a list too large to hold, anything else for a
/// file that could not be read.
struct ListRead {
    std::shared_ptr<const RecordStore> store = RecordStore::empty();
    WorkEnd end = WorkEnd::Done;
    std::optional<Failure> failure;
    std::optional<LayoutMismatch> layout;
    /// The store's text is the file's own CP932 bytes, not UTF-8 (only when
    /// ListReadTuning::keepCp932 asked for it and every byte was clean CP932).
    bool cp932Text = false;
};

/// Reads a whole list file of `fieldsPerRecord` fields a record (1 to 6;
/// lists have 4, 5 or 6) by the shared reading rules, each record one line:
/// the reading stops at the first line that holds more or fewer fields. The
/// file is read in large blocks, decoded and cut on the machine's cores; a
/// file that shrinks meanwhile ends the reading with a failure. Progress runs to
/// listReadTotal(file length), by the characters of the fields read.
ListRead readList(const QString &path, int fieldsPerRecord, Progress &progress);

/// Reads a list of six-field records. Every list the viewer and the command
/// line read comes through here.
inline ListRead readListFile(const QString &path, Progress &progress)
{
    return readList(path, listRecordFieldCount, progress);
}

/// The progress total of a list read: 1.05 times the file's length.
qint64 listReadTotal(qint64 fileLength);

/// The whole file's bytes decoded to UTF-8 by the list rule (for readers
/// that take one record at a time).
Result<std::string> readListText(const QString &path);

/// How readList cuts its work; tests set small blocks so a small file is
/// cut in many places.
struct ListReadTuning {
    std::size_t blockSize = std::size_t(1) << 20;
    unsigned threads = 0; ///< 0: the cores this process may use, at most 8
    /// A list that is clean CP932 keeps its bytes as they are, undecoded:
    /// the separators, quotes and line ends are never a CP932 trail byte, so
    /// its records are cut just where the decoded text's are, and a reader
    /// that looks at few fields decodes only those. A list of another
    /// layout is read again decoded, to tell what it seems to be.
    bool keepCp932 = false;
};
ListRead readList(const QString &path, int fieldsPerRecord, Progress &progress, const ListReadTuning &tuning);

} // namespace zorvik
