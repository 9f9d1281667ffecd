#pragma once

#include "listfile/listshape.h"
#include "listfile/recordstore.h"
#include "search/searchmatcher.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorvik {

/// What a search of a list's own bytes found: each hit's index in the list
/// and the hit records alone, decoded.
struct ByteSearchHits {
    std::vector<std::uint32_t> records;
    std::shared_ptr<const RecordStore> hits = RecordStore::empty();
};

/// What a matcher said of the names it was already asked about, for one
/// search over many lists (one to a thread): names recur from disc to disc,
/// and a folding search spends its time normalising them.
class NameVerdicts {
public:
    /// The matcher's answer for the UTF-8 name, asked once for each name.
    bool matches(const SearchMatcher &matcher, std::string_view name);

private:
    /// Past this many names the memory is given back and filling starts afresh.
    static constexpr std::size_t mostNames = std::size_t(1) << 16;
    std::unordered_map<std::string, bool> m_verdicts;
    std::string m_key;
};

/// The search of a whole list file's bytes, without decoding or cutting
/// what cannot match. The plain search looks for the text's bytes in the
/// list's encoding first (in CP932 never from inside a two-byte character),
/// and only the lines they fall on are cut and, when hits, decoded; any
/// other search (or a text with other CP932 spellings) takes each line's
/// name alone, decoded, to the matcher through `verdicts`. Gives nothing
/// when the list is not one this can search exactly as the reader would
/// read it (another encoding rule applies, another shape): the caller then
/// reads it the usual way.
std::optional<ByteSearchHits> searchListBytes(std::string_view file, const SearchMatcher &matcher,
                                              NameVerdicts &verdicts);

} // namespace zorvik
