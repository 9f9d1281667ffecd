#pragma once

#include "platform/contenthash.h"
#include "platform/failure.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zorvik {

/// What a list's six fields cannot say exactly about one record's file:
/// the size to the byte, the modification time to the nanosecond, and the
/// content's hash when the write-out read the content.
struct RecordFacts {
    std::int64_t size = 0;       ///< bytes
    std::int64_t modifiedNs = 0; ///< since 1970-01-01 00:00 UTC
    std::optional<ContentHash> hash;

    friend bool operator==(const RecordFacts &, const RecordFacts &) = default;
};

/// The write-out's choices, kept so an update scans the same files the same way.
struct FactsOptions {
    QString folder;           ///< the folder written into every record
    QString fileFolder;       ///< where the files were read
    QString pattern = QStringLiteral("*.*");
    bool recursive = false;
    bool crc = false;
    bool zipTest = false;
    QString driveText;        ///< the drive kind or disc label of every record
    bool keepExtensions = true;

    friend bool operator==(const FactsOptions &, const FactsOptions &) = default;
};

/// What ties a facts file to the one list it was written for: the list's
/// length and a 64-bit hash of its bytes. An edited, replaced or converted
/// list no longer matches.
struct ListIdentity {
    std::uint64_t size = 0;
    std::uint64_t hash64 = 0;

    friend bool operator==(const ListIdentity &, const ListIdentity &) = default;
};

/// A facts file's whole content: one RecordFacts per record, in the list's record order.
struct FactsTable {
    FactsOptions options;
    ListIdentity list;
    std::vector<RecordFacts> records;
};

/// The facts file that belongs beside `listPath`: the list's own name with
/// ".facts" after it, so it travels with the list and no "*.csv" filter
/// takes it for a list.
QString factsPathFor(const QString &listPath);

/// The identity of the list file at `listPath` as it is now.
Result<ListIdentity> identifyList(const QString &listPath);

/// Facts file text (a header line, then one line per record).
QByteArray factsText(const FactsTable &table);
/// Reads facts file text strictly: anything it does not expect (a wrong
/// header, a malformed line, a line longer than the format allows, more
/// than `maxRecords` records) is a failure whose reason says what, never a
/// crash or an unbounded allocation. Facts files are outside input.
Result<FactsTable> parseFacts(std::string_view text, std::size_t maxRecords);

/// Writes `table` beside the list at `listPath`, replacing an earlier facts
/// file whole or not at all. `table.list` must be the identity of the list
/// as it now lies there.
Status writeFactsBeside(const QString &listPath, const FactsTable &table);
/// Removes a facts file beside `listPath` that no longer describes it (the
/// list was written without one); a missing one is no failure.
Status removeFactsBeside(const QString &listPath);

/// Whether a list came with facts that can be trusted.
enum class FactsState {
    Absent,   ///< no facts file beside the list
    Matching, ///< read, and it belongs to the list byte for byte
    Ignored,  ///< there is one, but it does not belong to the list or cannot be read: see `message`
};

/// The facts of one loaded list, shared by every view of it.
struct LoadedFacts {
    FactsState state = FactsState::Absent;
    QString message; ///< why an existing facts file is not used, for the user
    std::shared_ptr<const FactsTable> table; ///< set only while Matching

    bool matching() const { return state == FactsState::Matching && table; }
    /// The facts of record `index`, or null when there are none to trust.
    const RecordFacts *record(std::size_t index) const
    {
        return matching() && index < table->records.size() ? &table->records[index] : nullptr;
    }
};

/// Reads the facts file beside `listPath` and keeps it only when it belongs
/// to that list as it is now and holds exactly `recordCount` records.
LoadedFacts loadFactsBeside(const QString &listPath, std::size_t recordCount);

} // namespace zorvik
