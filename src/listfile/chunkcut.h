#pragma once

#include "listfile/listfieldscanner.h"

#include <QtGlobal>

#include <cstdint>
#include <string_view>
#include <vector>

namespace zorvik {

/// quotedRecord's answer for a record of any other shape.
constexpr std::size_t otherShape = std::string_view::npos;

/// Cuts the record at `at` when it is N quoted texts split by commas, then a
/// line end or the data's end: every writer's record. Returns the position
/// behind it, or otherShape for any other record, which the shared scanner
/// then reads from the same place (this reading and the scanner's agree on
/// every record this one accepts).
std::size_t quotedRecord(std::string_view text, std::size_t at, int fieldCount, qint64 &counted);

/// Reads one record by the scanner, counting its characters for the
/// progress. `hitEnd` is set when a field was ended by the data's end (so it
/// may go on in text that follows).
RecordEnd scanRecord(ListFieldScanner &scanner, int fieldCount, qint64 &chars, bool &hitEnd);

/// One chunk cut into records on its own, on the guess that it starts at a
/// record's start, as it does in every list our writers make.
struct ChunkCut {
    std::vector<std::uint32_t> starts; ///< offsets into the chunk's text
    qint64 counted = 0;
    bool incomplete = false; ///< the data ran out inside a record
    bool clean = true;       ///< ends between records, so the next chunk's guess holds
    bool hitEnd = false;     ///< a field ran into the chunk's end (a quote not closed in it)
    /// A line that is no record of the fields read ends the cut: when the
    /// guess holds, the list has another layout and is read no further.
    bool mismatch = false;
};

/// Cuts `text` into records of `fieldCount` fields into `cut`.
void cutChunk(std::string_view text, int fieldCount, ChunkCut &cut);

} // namespace zorvik
