#pragma once

#include "platform/failure.h"
#include "platform/progress.h"
#include "listfile/listreader.h"
#include "search/searchmatcher.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zorvik {

/// One list of a find that has something to tell: hits, a failure, or both.
struct ListHits {
    QString path;
    /// The hit records alone, in list order (a small store of their own, so
    /// the list's other records are not kept).
    std::shared_ptr<const RecordStore> hits = RecordStore::empty();
    /// Each hit's index in its list, to open the list at that record.
    std::vector<std::uint32_t> records;
    /// Why the list was not read to its end. A broken list (InputPastEnd)
    /// still gives the hits of the records read whole before the break; a
    /// list that could not be read gives none.
    std::optional<Failure> failure;
};

/// What a find gives: for a done find, every list with hits or a failure,
/// in the order of the folder's file list, its hits in record order. A
/// cancelled find gives no lists.
struct FindResult {
    WorkEnd end = WorkEnd::Done;
    /// The folder itself could not be listed (end is Failed).
    std::optional<Failure> failure;
    /// Lists searched.
    std::size_t listCount = 0;
    std::vector<ListHits> lists;

    std::size_t hitCount() const;
};

/// The list files of a folder: every *.csv, any letter case, ordered as the
/// main window's file list orders them; a *.csv link that leads to no file
/// is among them, so that the find names it as a list it could not read.
Result<QStringList> listFilesIn(const QString &folder);

/// Searches the FileName of every record of the given lists, several lists
/// at a time. Progress counts bytes of the lists, reported on the calling
/// thread; a false step stops every reading.
/// One list's work on a worker: `listProgress` is that list's (its steps move
/// the bar, false once everything is stopped).
using ListWork = std::function<void(unsigned worker, std::size_t index, Progress &listProgress)>;
/// Runs `work` for every list of `paths` on `workers` threads, a list at a
/// time each, while the calling thread alone reports: the count of lists
/// done, and the bytes read of them all. False when stopped.
bool forEachListFile(const QStringList &paths, Progress &progress, unsigned workers, const ListWork &work);

FindResult findInListFiles(const QStringList &paths, const SearchMatcher &matcher, Progress &progress);

/// Reads one list for a find: the one place the list reader is named.
ListRead readListForFind(const QString &path, Progress &progress);

/// findInListFiles over listFilesIn(folder).
FindResult findInLists(const QString &folder, const SearchMatcher &matcher, Progress &progress);

} // namespace zorvik
