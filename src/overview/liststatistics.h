#pragma once

#include "overview/foldertree.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zorvik {

/// Files and bytes of one group of records (an extension, a top folder).
struct StatisticsGroup {
    std::string name; ///< UTF-8; an extension in lower case, a folder's path
    std::uint64_t files = 0;
    std::int64_t bytes = 0;
    std::uint64_t approximate = 0; ///< files whose size is not exact
};

/// A record's modification as far as the list knows it: the facts file's
/// time, or its date text read as a date.
struct RecordWhen {
    std::uint32_t record = 0;
    std::int64_t key = 0;  ///< orders records by time; larger is newer
    bool exact = false;    ///< the facts file's nanoseconds, not the date text
};

/// What the statistics of a list say.
struct ListStatistics {
    std::uint64_t files = 0;
    std::uint64_t folders = 0;     ///< folders that hold files, and their parents, below the tree's root
    std::int64_t bytes = 0;
    std::uint64_t approximate = 0; ///< files whose size comes from a size text in KB, MB or GB
    std::uint64_t undated = 0;     ///< files whose date text is no date
    std::vector<StatisticsGroup> byExtension; ///< the largest in bytes first, ties by name
    /// The tree root's subfolders, and its own files as a group of its path; the largest first.
    std::vector<StatisticsGroup> byTopFolder;
    std::vector<std::uint32_t> largest; ///< records, the largest first, ties in list order
    std::optional<RecordWhen> newest;
    std::optional<RecordWhen> oldest;
};

/// The extension a name is counted under: what follows its last dot, in ASCII
/// lower case; empty for a name without one (or with a dot only in front).
std::string extensionOf(std::string_view fileName);

/// A date text (yyyy/mm/dd, with or without a time after it) as a number
/// that orders dates; nothing for a text that is no date.
std::optional<std::int64_t> dateKey(std::string_view dateText);

/// The statistics of the tree's records; `largestCount` records go in `largest`.
ListStatistics listStatistics(const FolderTree &tree, const LoadedFacts &facts = {}, std::size_t largestCount = 20);

} // namespace zorvik
