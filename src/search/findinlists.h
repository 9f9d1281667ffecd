#pragma once

#include "platform/failure.h"
#include "platform/progress.h"
#include "listfile/listreader.h"
#include "search/searchmatcher.h"

#include <QString>
#include <QStringList>

#include <cstdint>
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
FindResult findInListFiles(const QStringList &paths, const SearchMatcher &matcher, Progress &progress);

/// Reads one list for a find: the one place the list reader is named.
ListRead readListForFind(const QString &path, Progress &progress);

/// findInListFiles over listFilesIn(folder).
FindResult findInLists(const QString &folder, const SearchMatcher &matcher, Progress &progress);

} // namespace zorvik
