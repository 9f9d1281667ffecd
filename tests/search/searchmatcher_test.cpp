/*
 * Exercises SearchMatcher, which decides whether a file name matches a search text, and
 * filterFileNames(), which applies it to the names of a RecordStore. Tables of text, name and
 * expected answer run through expectCases(), first with one option at a time and then with several
 * together. Further tests look at the normalising beneath: text and name are folded by the same
 * options before they are compared, and a long name is folded in pieces that must give the same
 * result as the whole. The last tests check which record positions the filter returns.
 */
#include "search/searchmatcher.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <string>
#include <tuple>
#include <vector>

using namespace zorvik;

namespace {

// One row of a table: the text searched for, the name it is searched in, and whether it should be
// found. Text comes first, so {"abc", "xabcx", true} looks for abc inside xabcx.
struct MatchCase {
    const char *text;
    const char *name;
    bool found;
};

// Options not named keep their default, which is off. Each of the next four sets therefore shows
// what one option does alone, and also what it must leave alone.
constexpr SearchOptions caseOnly{.ignoreCase = true};
constexpr SearchOptions widthOnly{.ignoreWidth = true};
constexpr SearchOptions kanaOnly{.ignoreKana = true};
constexpr SearchOptions wildcardsOnly{.wildcards = true};
constexpr SearchOptions everything{.ignoreCase = true, .ignoreWidth = true, .ignoreKana = true, .wildcards = true};

// Builds a new matcher for each row and uses EXPECT, so one wrong row does not hide the ones after
// it. The message names text and name, since the line number is the same for all rows.
void expectCases(const SearchOptions &options, const std::vector<MatchCase> &cases)
{
    for (const MatchCase &c : cases) {
        const SearchMatcher matcher{std::string_view(c.text), options};
        EXPECT_EQ(matcher.matches(c.name), c.found) << "text \"" << c.text << "\" name \"" << c.name << "\"";
    }
}

} // namespace

// An empty text finds any name that is not empty, but an empty name is never found, not even by an
// empty text. Without the wildcard option * and ? are ordinary characters, so "*.txt" finds just a
// name that contains a star.
TEST(SearchMatcher, PlainSearchIsAnExactSubstringOfTheBytes)
{
    expectCases(SearchOptions{}, {
                                     {"abc", "xabcx", true},
                                     {"abc", "ABC", false},
                                     {"ABC", "ABC", true},
                                     {"ABC", "xabcx", false},
                                     {"ａｂｃ", "abc", false},
                                     {"abc", "ａｂｃ", false},
                                     {"ひらがな", "ヒラガナ", false},
                                     {"ヒラガナ", "ｶﾀｶﾅヒラガナ", true},
                                     {"*.txt", "a.txt", false},
                                     {"*.txt", "*.txt", true},
                                     {"a?c", "abc", false},
                                     {"報告書", "2003報告書.doc", true},
                                     {"", "anything", true},
                                     {"", "", false},
                                     {"a", "", false},
                                 });
}

// Folding may change the length: ß becomes ss, which is how STRASSE finds straße. Full-width
// letters fold among themselves, so ＡＢＣ meets ａｂｃ but not abc.
TEST(SearchMatcher, IgnoringCaseFoldsLettersOfEveryScript)
{
    expectCases(caseOnly, {
                                {"abc", "xABCx", true},
                                {"ABC", "xabcx", true},
                                {"ÄRGER", "ärger.txt", true},
                                {"ＡＢＣ", "ａｂｃ", true},
                                {"STRASSE", "straße", true},
                                // Case alone does not join widths or kana.
                                {"abc", "ａｂｃ", false},
                                {"ひらがな", "ヒラガナ", false},
                                {"", "x", true},
                            });
}

// Half-width ｶﾞ is two characters, a letter and a voice mark, and has to join into the single ガ;
// the guide rows check this in both directions. The row with ① shows that the joining stops at
// width and does not take in every compatibility form.
TEST(SearchMatcher, IgnoringWidthJoinsFullAndHalfWidthForms)
{
    expectCases(widthOnly, {
                                 {"abc", "ａｂｃ.txt", true},
                                 {"ａｂｃ", "xabc", true},
                                 {"ABC", "ａｂｃ", false}, // case still counts
                                 {"ガイド", "ｶﾞｲﾄﾞ.pdf", true},
                                 {"ｶﾞｲﾄﾞ", "ガイド.pdf", true},
                                 {"123", "file１２３", true},
                                 {"a b", "a　b", true}, // ideographic space
                                 {"1", "①", false},     // other compatibility forms keep their identity
                                 {"ひらがな", "ヒラガナ", false},
                             });
}

TEST(SearchMatcher, IgnoringKanaJoinsHiraganaAndKatakana)
{
    expectCases(kanaOnly, {
                                {"ひらがな", "ヒラガナ", true},
                                {"ヒラガナ", "ひらがな.txt", true},
                                {"がっこう", "ガッコウの写真", true},
                                {"ひらがな", "ﾋﾗｶﾞﾅ", false}, // half-width needs the width option too
                                {"abc", "ABC", false},
                            });
}

// In the third row the text becomes テスト?.txt and the name テスト1.txt, so the ? stands for the 1
// after all folding is done.
TEST(SearchMatcher, OptionsCombine)
{
    expectCases(everything, {
                                  {"ひらがな*", "ﾋﾗｶﾞﾅ_ABC.txt", true},
                                  {"*abc*", "xＡＢＣx", true},
                                  {"ﾃｽﾄ?.TXT", "てすと1.txt", true},
                              });
    // With wildcards off the text may again lie anywhere in the name: ｶﾞｲﾄﾞ finds がいど.PDF although
    // .PDF follows, which a wildcard text without a star would not do.
    SearchOptions allButWildcards = everything;
    allButWildcards.wildcards = false;
    expectCases(allButWildcards, {
                                     {"ｶﾞｲﾄﾞ", "がいど.PDF", true},
                                     {"ＰＤＦ", "がいど.pdf", true},
                                 });
}

// For a*b*c on a1b2b3c the first b cannot end the search: the second star has to stretch over
// "2b3" to reach the c. Stars side by side act as one, and a lone star still does not find an
// empty name, while an empty text finds any other name as it does without wildcards.
TEST(SearchMatcher, WildcardsMatchTheWholeName)
{
    expectCases(wildcardsOnly, {
                                     {"*.mp3", "song.mp3", true},
                                     {"*.mp3", "song.mp3.bak", false},
                                     {"*.mp3", "SONG.MP3", false}, // case counts without its option
                                     {"report*", "report2003.doc", true},
                                     {"report*", "old report.doc", false},
                                     {"*abc*", "xxabcxx", true},
                                     {"abc", "abc", true},
                                     {"abc", "xabc", false},
                                     {"a?c", "abc", true},
                                     {"a?c", "ac", false},
                                     {"a?c", "abbc", false},
                                     {"写?.jpg", "写真.jpg", true}, // ? is one character, not one byte
                                     {"??", "写真", true},
                                     {"?", "写真", false},
                                     {"*", "x", true},
                                     {"**a**", "banana", true},
                                     {"a*b*c", "a1b2b3c", true},
                                     {"a*b*c", "a1b2b3", false},
                                     {"*写真*", "旅行_写真12.jpg", true},
                                     {"＊", "a", false}, // a full-width star is a character to match
                                     {"＊", "＊", true},
                                     {"", "anything", true},
                                     {"*", "", false},
                                 });
}

TEST(SearchMatcher, TheTextIsNormalisedOnce)
{
    // The matcher keeps its text already folded, ＡＢＣ to ABC by width and then to abc by case, and
    // needle() shows that form. With no option set the text comes back unchanged.
    const SearchMatcher matcher{std::string_view("ＡＢＣ"), everything};
    EXPECT_EQ(matcher.needle(), "abc");
    EXPECT_EQ(normalizedForSearch("ｶﾞｲﾄﾞABC", {.ignoreCase = true, .ignoreWidth = true, .ignoreKana = true}), "ガイドabc");
    EXPECT_EQ(normalizedForSearch("ｶﾞｲﾄﾞABC", {}), "ｶﾞｲﾄﾞABC");
}

// A long name is normalised in pieces; cut at every piece size, each text
// must come out as it does whole (a cut inside ｶﾞ, か゛ or e + U+0301 would
// lose the join; a cut inside a character would mangle it).
TEST(SearchMatcher, APieceAtATimeNormalisesAsTheWholeText)
{
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // "\x81e" would be read as one number, not as a byte and the letter e. The last text holds
    // bytes that are not valid UTF-8, and these too must come out the same however the text is
    // cut.
    const std::vector<std::string> texts = {
        "ABCDEFGHIJ",
        "ｶﾞｲﾄﾞｶﾞｲﾄﾞｶﾞｲﾄﾞ",
        "ｶﾞABｷﾞCDｸﾞ",
        "ひらがなカタカナｶﾀｶﾅ",
        "か\xe3\x82\x99" "き\xe3\x82\x9a" "くﾟ",
        "STRASSE straße ÄRGER ΐΐΐ ﬃﬃ",
        "e\xcc\x81" "e\xcc\x81\xcc\xa3" "ＡＢＣ　ａｂｃ",
        "写真写真写真\xff\xfe" "写真",
    };
    const std::vector<SearchOptions> options = {caseOnly, widthOnly, kanaOnly,
                                                {.ignoreCase = true, .ignoreWidth = true, .ignoreKana = true}};
    for (const std::string &text : texts) {
        for (const SearchOptions &o : options) {
            const std::string whole = normalizedForSearch(text, o);
            // The piece size is in bytes and starts at 1, less than the three bytes of a kana, so
            // the cutting has to move to a place where it does no harm. The whole text as one
            // piece ends the range.
            for (std::size_t piece = 1; piece <= text.size(); ++piece)
                EXPECT_EQ(normalizedForSearch(text, o, piece), whole)
                    << "text \"" << text << "\" piece " << piece << " case " << o.ignoreCase << " width "
                    << o.ignoreWidth << " kana " << o.ignoreKana;
        }
    }
}

// ICU takes int32_t lengths: a name past 2^31 bytes once lost its hit.
TEST(SearchMatcher, ANameOver2GiBIsSearchedToItsEnd)
{
    if (qEnvironmentVariableIntValue("ZORVIK_HEAVY_TESTS") != 1)
        GTEST_SKIP() << "set ZORVIK_HEAVY_TESTS=1 to search a name of 2 GiB (needs 6 GiB of memory)";
    // 2^31 is 2147483648, one more than an int32_t can hold. The cast comes before the shift
    // because shifting a 32-bit int that far would not fit its type.
    std::string name(std::size_t(1) << 31, 'x');
    name.replace(0, 3, "写真x");
    // The ending lies behind the 2 GiB of filler, so finding it proves that the search gets past
    // the limit. The rows expected to fail guard against a matcher that simply says yes to such a
    // name.
    name += "旅行ＡＢＣ.jpg";
    const std::vector<std::tuple<SearchOptions, const char *, bool>> cases = {
        {caseOnly, "旅行ａｂｃ.JPG", true},
        {caseOnly, "旅行ａｂｄ", false},
        {widthOnly, "旅行ABC.jpg", true},
        {{.ignoreCase = true, .wildcards = true}, "写真*旅行ａｂｃ.JPG", true},
        {{.ignoreCase = true, .wildcards = true}, "写真*旅行ａｂｃ", false},
    };
    // The last wildcard row fails because its text stops before .jpg, so the end of the long name
    // is compared as well as its start.
    for (const auto &[options, text, found] : cases)
        EXPECT_EQ(SearchMatcher(std::string_view(text), options).matches(name), found) << text;
}

TEST(SearchMatcher, QStringTextIsTakenAsUtf8)
{
    const SearchMatcher matcher(QStringLiteral("写真"));
    EXPECT_TRUE(matcher.matches("旅行写真.jpg"));
    EXPECT_FALSE(matcher.matches("旅行.jpg"));
}

TEST(FilterFileNames, GivesTheRecordsWhoseNameMatchesInStoreOrder)
{
    const std::vector<ListRecord> records = {
        {"HDD", "xabcx", "1KB", "/a", "2003/02/05", "1"},
        {"abc", "other", "1KB", "/abc", "2003/02/05", "abc"}, // only FileName is searched
        {"HDD", "ABC", "1KB", "/a", "2003/02/05", "2"},
        {"HDD", "", "1KB", "/a", "2003/02/05", "3"},
        {"HDD", "ａｂｃ", "1KB", "/a", "2003/02/05", "4"},
    };
    const auto store = RecordStore::fromRecords(records);
    EXPECT_EQ(filterFileNames(*store, SearchMatcher(std::string_view("abc"))), (std::vector<std::uint32_t>{0}));
    // The empty text gives all records except number 3, whose name is empty, the same rule as in
    // matches().
    EXPECT_EQ(filterFileNames(*store, SearchMatcher(std::string_view(""))), (std::vector<std::uint32_t>{0, 1, 2, 4}));
    // Record 1 stays out although abc stands in three of its other fields; records 2 and 4 come in
    // by case and by width.
    EXPECT_EQ(filterFileNames(*store, SearchMatcher(std::string_view("abc"), {.ignoreCase = true, .ignoreWidth = true})),
              (std::vector<std::uint32_t>{0, 2, 4}));
    EXPECT_TRUE(filterFileNames(*RecordStore::empty(), SearchMatcher(std::string_view("a"))).empty());
}

TEST(FilterFileNames, APlainMatchMustLieWithinOneName)
{
    // The store's text runs the fields together: "xab" then "cKB" holds "abc"
    // across two fields, and "/abc" holds it in a folder.
    const std::vector<ListRecord> records = {
        {"HDD", "xab", "cKB", "/abc", "2003/02/05", "ab"},
        {"c", "abc", "1KB", "/a", "2003/02/05", "1"},
        {"HDD", "zz", "1KB", "/abc", "2003/02/05", "abc"},
        {"HDD", "abcabc", "1KB", "/a", "2003/02/05", "1"},
    };
    const auto store = RecordStore::fromRecords(records);
    // Record 3 holds abc twice but is listed once. Records 0 and 2 hold it across two fields or in
    // other fields, so a hit in the joined text has to be checked against the bounds of the name.
    EXPECT_EQ(filterFileNames(*store, SearchMatcher(std::string_view("abc"))), (std::vector<std::uint32_t>{1, 3}));

}
