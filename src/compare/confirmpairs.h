#pragma once

#include "compare/pairing.h"
#include "listfile/recordstore.h"
#include "platform/platformservices.h"
#include "platform/progress.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace zorvik {

/// Where a list's files lie now: the folder to look in for a record's
/// folder, or nothing when the record cannot be reached there (a folder
/// that would lead out of a new root). Unset: each record's own folder.
using FolderOnDisk = std::function<std::optional<QString>(const QString &listedFolder)>;

struct PairPlaces {
    FolderOnDisk base;
    FolderOnDisk compared;
};

/// What a confirmation did to the unconfirmed pairs it was given.
struct PairConfirmation {
    std::size_t same = 0;
    std::size_t different = 0;
    /// Pairs left unconfirmed because a file could not be read: the pair's
    /// index and the reason, in pair order.
    std::vector<std::pair<std::size_t, QString>> unreachable;
    WorkEnd end = WorkEnd::Done; ///< Cancelled: the pairs not reached yet stay unconfirmed
};

/// Reads the two files of every unconfirmed pair and compares them byte for
/// byte, stopping at the first difference; each becomes same on disk or
/// different on disk, or stays unconfirmed when either file cannot be read.
/// Several pairs are compared at once when both lists' files lie on drives
/// that read files side by side (PlatformServices::crcWorkers), one at a
/// time otherwise. Progress counts pairs; a stop is seen between blocks.
PairConfirmation confirmPairs(std::span<ListPair> pairs, const RecordStore &base, const RecordStore &compared,
                              const PairPlaces &places, PlatformServices &services, Progress &progress);

/// The result of comparing two files byte for byte: equal or not, or why
/// one of them could not be read. `goOn` is asked before every block with
/// the bytes of each file compared so far, and stops the comparison with false.
Result<bool> sameBytes(const QString &first, const QString &second, const std::function<bool(qint64)> &goOn);

} // namespace zorvik
