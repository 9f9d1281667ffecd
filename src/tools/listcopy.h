#pragma once

#include "listfile/listfilewriter.h"
#include "listfile/recordstore.h"
#include "platform/failure.h"
#include "platform/progress.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace zorvik {

/// Takes records `first` to `first + count` of a list's store, in order (the
/// store stays valid only while the sink runs); a failure stops the reading.
using RecordRangeSink = std::function<Status(const RecordStore &store, std::size_t first, std::size_t count)>;

/// Hands every record of `fieldCount` fields of the list at `path` to `take`,
/// in order, until `progress` says the user stopped it, which it asks while
/// the list is read and before each range is handed on. The tools read every
/// list through here. It ends done, cancelled, or failed (InputPastEnd for a
/// list that ends inside a record, after the records before it were handed on).
Outcome<void> readRecords(const QString &path, int fieldCount, Progress &progress, const RecordRangeSink &take);

/// Told that list `index` is next, before its records; false stops the reading as cancelled.
using ListStart = std::function<bool(qsizetype index)>;

/// readRecords for each list in turn, stopping at the first that does not
/// end Done. The next list is read while the records of one are handed on,
/// so at most two lists are held at once: memory stays bounded by the
/// largest list, not by their sum. `progress` is asked while a list is
/// awaited and before each range is handed on; a list read ahead stops once
/// it is no longer wanted.
Outcome<void> readListsInOrder(const QStringList &paths, int fieldCount, const ListStart &starting,
                               Progress &progress, const RecordRangeSink &take);

/// A range of records as the readers below hand it on.
struct RecordRange {
    const RecordStore &store;
    std::size_t first = 0;
    std::size_t count = 0;
    /// The store's text is the list's own clean CP932 bytes, undecoded
    /// (ListReadTuning::keepCp932): ListFileWriter::WriteCp932Records writes it.
    bool cp932Text = false;
};
using RecordRangeBytesSink = std::function<Status(const RecordRange &range)>;

/// readRecords and readListsInOrder for a copy: a list that is clean CP932
/// is handed on as its own bytes, so that records needing no change are
/// written as they are.
Outcome<void> readRecordBytes(const QString &path, int fieldCount, Progress &progress,
                              const RecordRangeBytesSink &take);
Outcome<void> readListBytesInOrder(const QStringList &paths, int fieldCount, const ListStart &starting,
                                   Progress &progress, const RecordRangeBytesSink &take);

} // namespace zorvik
