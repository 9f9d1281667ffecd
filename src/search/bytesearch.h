#pragma once

#include "listfile/recordstore.h"
#include "search/searchmatcher.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zorvik {

/// What a search of a list's own bytes found: each hit's index in the list
/// and the hit records alone, decoded.
struct ByteSearchHits {
    std::vector<std::uint32_t> records;
    std::shared_ptr<const RecordStore> hits = RecordStore::empty();
};

/// True when `body` (a list file's bytes behind any BOM) holds only records
/// as the writers make them: each on a line of its own, `fieldCount` quoted
/// fields split by commas, CR LF or LF after the last, no line feed inside a
/// field, nothing between records, the last line ended too. Such a list's
/// records are its lines, and every reading rule cuts them so.
bool isPlainListShape(std::string_view body, int fieldCount);

/// The plain search of a whole list file's bytes, without decoding or
/// cutting what cannot match: the text's bytes in the list's encoding are
/// looked for first (in CP932 never from inside a two-byte character), and
/// only the lines they fall on are cut and, when hits, decoded. Gives
/// nothing when the list is not one this can search exactly as the reader
/// and the matcher would (another encoding rule applies, another shape, a
/// search that is not plain, a text with other CP932 spellings): the caller
/// then reads it the usual way.
std::optional<ByteSearchHits> searchListBytes(std::string_view file, const SearchMatcher &matcher);

} // namespace zorvik
