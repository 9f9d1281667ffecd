#pragma once

#include "listfile/recordstore.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

/// How a search text is held against a file name. All off is the plain
/// search: an exact substring of the name's UTF-8 bytes, so letter case,
/// width and kana differences all count.
struct SearchOptions {
    /// Letters match whatever their case (Unicode case folding: "ABC" finds
    /// "abc", "ＡＢＣ" finds "ａｂｃ", "STRASSE" finds "straße").
    bool ignoreCase = false;
    /// Full-width and half-width forms match (NFKC of the Halfwidth and
    /// Fullwidth Forms block and the ideographic space only, so "ａｂｃ"
    /// finds "abc" and "ｶﾞ" finds "ガ", while "①" stays apart from "1").
    bool ignoreWidth = false;
    /// Hiragana and katakana match ("ひらがな" finds "ヒラガナ").
    bool ignoreKana = false;
    /// `*` stands for any run of characters and `?` for exactly one, and the
    /// pattern must cover the whole name, as in a file dialog or a shell:
    /// "*.mp3" finds names that end in .mp3 (not "a.mp3.bak"), "report*"
    /// names that start so, "*abc*" names that hold abc anywhere. Without a
    /// `*` or `?` the text must equal the whole name.
    bool wildcards = false;

    bool isPlain() const { return !ignoreCase && !ignoreWidth && !ignoreKana && !wildcards; }
    /// True when names must be rewritten before they are compared.
    bool folds() const { return ignoreCase || ignoreWidth || ignoreKana; }
    bool operator==(const SearchOptions &) const = default;
};

/// The search text, normalised once, held against file names. Whatever the
/// options, an empty search text finds every name that is not itself empty,
/// and an empty name is never found. `matches` may be called from several
/// threads at once.
class SearchMatcher {
public:
    explicit SearchMatcher(std::string_view utf8Text, SearchOptions options = {});
    explicit SearchMatcher(const QString &text, SearchOptions options = {});

    bool matches(std::string_view utf8Name) const;

    const SearchOptions &options() const { return m_options; }
    /// The plain search's needle, or the normalised text of the other options.
    std::string_view needle() const { return m_needle; }

private:
    /// A wildcard pattern as bytes and markers: 0..255 a literal byte.
    static constexpr std::int16_t anyOne = -1;
    static constexpr std::int16_t anyRun = -2;

    bool matchesFolded(std::string_view name) const;
    bool matchesPattern(std::string_view name) const;

    SearchOptions m_options;
    std::string m_needle;
    std::vector<std::int16_t> m_pattern;
};

/// Longer texts are normalised in pieces of about this many bytes, each cut
/// between characters no rule joins (ICU takes int32_t lengths; a piece also
/// bounds the memory a long name takes).
inline constexpr std::size_t normalizedPieceBytes = std::size_t(1) << 24;

/// The text as the options compare it: width forms made one, hiragana made
/// katakana, case folded; unchanged under the plain search. `pieceBytes`
/// is for tests, which show the pieces join as the whole text would.
std::string normalizedForSearch(std::string_view utf8, const SearchOptions &options,
                                std::size_t pieceBytes = normalizedPieceBytes);

/// The records of the store whose FileName the matcher finds, in store order.
std::vector<std::uint32_t> filterFileNames(const RecordStore &store, const SearchMatcher &matcher);

/// The same for a store whose text is a list's own clean CP932 bytes (read
/// with ListReadTuning::keepCp932): the records found are those the store of
/// the decoded list gives. The plain search looks for the text's CP932 bytes
/// and takes an occurrence only where it starts on a character of the name;
/// any other search, or a text that has other CP932 spellings, decodes the
/// names one by one.
std::vector<std::uint32_t> filterCp932FileNames(const RecordStore &store, const SearchMatcher &matcher);

} // namespace zorvik
