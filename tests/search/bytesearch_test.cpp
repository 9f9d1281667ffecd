#include "search/bytesearch.h"

#include "listfile/listreader.h"
#include "platform/textcodec.h"
#include "search/findinlists.h"
#include "testfiles.h"

#include <QDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zorvik;
using namespace zorvik::test;

namespace {

/// A list line from UTF-8 fields, quoted as the writers quote them.
std::string line(const std::vector<std::string> &fields, const char *end = "\r\n")
{
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i)
        out += (i ? ",\"" : "\"") + fields[i] + "\"";
    return out + end;
}

std::string named(const std::string &name, const std::string &folder = "/data", const std::string &drive = "HDD")
{
    return line({drive, name, "1KB", folder, "2003/02/05", "1"});
}

std::string cp932(const std::string &utf8)
{
    std::string out;
    EXPECT_TRUE(appendCp932FromUtf8(out, utf8)) << utf8;
    return out;
}

const std::string bom(utf8Bom);

/// What the usual reading and matching give: each hit's index and fields.
struct Found {
    std::vector<std::uint32_t> records;
    std::vector<ListRecord> hits;
    bool operator==(const Found &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Found &f)
{
    out << f.records.size() << " hits:";
    for (std::size_t i = 0; i < f.records.size(); ++i)
        out << " " << f.records[i] << "=" << f.hits[i].FileName.toStdString();
    return out;
}

Found todays(const std::string &bytes, const SearchMatcher &matcher)
{
    TempFolder folder;
    const QString path = folder.write(QStringLiteral("list.csv"), QByteArray::fromStdString(bytes));
    NoProgress none;
    const ListRead read = readList(path, listRecordFieldCount, none);
    Found found;
    if (matcher.options().isPlain()) {
        found.records = filterFileNames(*read.store, matcher);
    } else {
        // The matcher asked of every name, nothing remembered.
        for (std::size_t i = 0; i < read.store->count(); ++i)
            if (matcher.matches(read.store->field(i, ListField::FileName)))
                found.records.push_back(std::uint32_t(i));
    }
    for (const std::uint32_t r : found.records)
        found.hits.push_back(read.store->record(r));
    return found;
}

std::optional<Found> fromBytes(const std::string &bytes, const SearchMatcher &matcher)
{
    NameVerdicts verdicts;
    const std::optional<ByteSearchHits> searched = searchListBytes(bytes, matcher, verdicts);
    if (!searched)
        return std::nullopt;
    Found found;
    found.records = searched->records;
    for (std::size_t i = 0; i < searched->records.size(); ++i)
        found.hits.push_back(searched->hits->record(i));
    return found;
}

/// The search of the bytes takes the list and finds what today's reading finds.
void expectSameAsReading(const std::string &bytes, const SearchMatcher &matcher, const std::string &what)
{
    const std::optional<Found> fast = fromBytes(bytes, matcher);
    ASSERT_TRUE(fast.has_value()) << what << ": the list was not searched in its bytes";
    EXPECT_EQ(*fast, todays(bytes, matcher)) << what;
}

} // namespace

TEST(ListShape, TellsTheWritersShapeFromEveryOther)
{
    const std::string good = named("a.txt") + named("b.txt");
    const struct {
        const char *what;
        std::string body;
        bool plain;
    } cases[] = {
        {"the writers' records", good, true},
        {"LF line ends", line({"a", "b", "c", "d", "e", "f"}, "\n"), true},
        {"a comma, a CR and a tab inside fields", line({"a,b", "c\rd", "\t", "", "e", "f"}), true},
        {"empty fields", line({"", "", "", "", "", ""}), true},
        {"a line feed inside a field", line({"a", "b\nc", "c", "d", "e", "f"}), false},
        {"a lone CR ending a record", line({"a", "b", "c", "d", "e", "f"}, "\r") + named("x"), false},
        {"five fields", line({"a", "b", "c", "d", "e"}), false},
        {"seven fields", line({"a", "b", "c", "d", "e", "f", "g"}), false},
        {"a short line among good ones", good + line({"a", "b"}) + good, false},
        {"text behind a closing quote", "\"a\"x,\"b\",\"c\",\"d\",\"e\",\"f\"\r\n", false},
        {"an unquoted field", "a,\"b\",\"c\",\"d\",\"e\",\"f\"\r\n", false},
        {"a blank line", named("a") + "\r\n" + named("b"), false},
        {"no line end after the last record", good.substr(0, good.size() - 2), false},
        {"a record cut inside a field", good + "\"HDD\",\"cut", false},
        {"nothing", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isPlainListShape(c.body, listRecordFieldCount), c.plain) << c.what;

    // Every place a record can meet the 64-byte blocks the shape is read in.
    for (std::size_t pad = 0; pad < 70; ++pad) {
        const std::string body = named("n", "/d", std::string(pad, 'x')) + named("m") + named("o");
        EXPECT_TRUE(isPlainListShape(body, listRecordFieldCount)) << pad;
        std::string broken = body;
        broken.insert(body.size() / 2, 1, '"');
        EXPECT_FALSE(isPlainListShape(broken, listRecordFieldCount)) << pad;
    }
}

TEST(ByteSearch, FindsWhatTheReadingFindsInEveryEncodingAndField)
{
    // The same records as CP932, UTF-8 with a BOM and UTF-8 without one.
    const std::string records = named("写真.jpg", "/写真") + named("track 01.mp3") + named("資料_写真.pdf")
                                + named("other", "/a,b") + named("a", "/x", "写真") + named("写")
                                + named("b,写真,c") + named("写真");
    const std::string bodies[] = {cp932(records), bom + records, records + named("Ä")};
    const char *texts[] = {"写真", "写", "真.", "a", ".", "mp3", "/写真", "HDD", "1KB", "a\",\"b", "jpg\",\"1KB",
                           "写真.jpg", ",", "not there"};
    for (const std::string &body : bodies)
        for (const char *text : texts)
            expectSameAsReading(body, SearchMatcher(std::string_view(text)), text);
}

TEST(ByteSearch, NeverMatchesFromInsideACp932Character)
{
    // Each name holds the text's bytes only as the trail byte of a two-byte
    // character (0x40-0x7E and 0x80-0xFC), or from there on; the reading finds
    // the text only where it stands as characters of its own.
    const struct {
        const char *name;
        const char *text;
    } cases[] = {
        {"表", "\\"},       // 0x95 0x5C
        {"ソ表\\", "\\"},   // the last one is a character of its own
        {"ア", "A"},        // 0x83 0x41
        {"アB", "AB"},      // trail byte and the next character
        {"ヲ", "~"},        // 0x83 0x7E
        {"院[", "@["},      // 0x89 0x40
        {"ー", "ー"},
        {"亜ー亜", "ー亜"},
        {"ゝー", "ー"},      // 0x81 0x54 0x81 0x5B
    };
    for (const auto &c : cases) {
        const std::string body = cp932(named(c.name) + named(std::string("x") + c.name + "x"));
        expectSameAsReading(body, SearchMatcher(std::string_view(c.text)), c.name);
    }
    // A trail byte of 0x81 followed by '[' holds ー's bytes 0x81 0x5B across two characters.
    std::string raw = "\"HDD\",\"";
    raw += "\x88\x81[";        // 0x8881 is no character: the list is not clean CP932
    const std::string bytes = raw + "\",\"1KB\",\"/d\",\"2003/02/05\",\"1\"\r\n";
    const std::string trap = cp932(named("x")) + "\"HDD\",\"\x90\x81[\",\"1KB\",\"/d\",\"2003/02/05\",\"1\"\r\n";
    expectSameAsReading(trap, SearchMatcher(std::string_view("ー")), "0x90 0x81 then [");
    EXPECT_EQ(fromBytes(bytes, SearchMatcher(std::string_view("ー"))), std::nullopt)
        << "a list that is not clean CP932 is left to the reader";
}

TEST(ByteSearch, HitsAtEveryPlaceAgainstTheBlocks)
{
    // The name moves byte by byte over the 16- and 64-byte steps of the scan,
    // and the text sits at its start, its end and across the two.
    for (std::size_t pad = 0; pad < 80; ++pad) {
        const std::string drive(pad, 'd');
        const std::string records = named("写真abc", "/f", drive) + named("abc写真", "/f", drive + "e")
                                    + named("zz", "/写真abc", drive);
        for (const std::string &body : {cp932(records), bom + records})
            for (const char *text : {"写真abc", "真a", "c", "写真"})
                expectSameAsReading(body, SearchMatcher(std::string_view(text)),
                                    std::to_string(pad) + " " + text);
    }
}

TEST(ByteSearch, FoldingAndWildcardsFindWhatTheReadingFinds)
{
    SearchOptions caseOnly;
    caseOnly.ignoreCase = true;
    SearchOptions all;
    all.ignoreCase = all.ignoreWidth = all.ignoreKana = true;
    SearchOptions width;
    width.ignoreWidth = true;
    SearchOptions kana;
    kana.ignoreKana = true;
    SearchOptions wild;
    wild.wildcards = true;
    SearchOptions wildFolded = all;
    wildFolded.wildcards = true;
    // Names repeat, so the remembered verdicts are asked as often as the matcher.
    std::string records;
    for (int round = 0; round < 3; ++round)
        records += named("ABC.txt") + named("ａｂｃ.TXT") + named("ｶﾞｿﾞｳ.jpg") + named("ガゾウ.jpg")
                   + named("ひらがな") + named("ヒラガナ") + named("STRASSE") + named("straße") + named("\u212A.txt")
                   + named("k.txt") + named("写真", "/abc") + named("Kelvin");
    const struct {
        const char *text;
        SearchOptions options;
    } cases[] = {
        {"abc", caseOnly}, {"ABC", all},     {"ガゾウ", width}, {"ｶﾞ", all},     {"ヒラガナ", kana},
        {"ひら", all},     {"straße", all}, {"k", caseOnly},   {"K.TXT", all},  {"*.txt", wild},
        {"?.txt", wildFolded}, {"*ｿﾞ*", wildFolded}, {"", all}, {"abc", wild},
    };
    for (const auto &c : cases) {
        const SearchMatcher matcher(std::string_view(c.text), c.options);
        expectSameAsReading(bom + records, matcher, c.text);
        // CP932 cannot hold ß or the Kelvin sign; the rest as CP932.
        std::string fitting;
        for (int round = 0; round < 2; ++round)
            fitting += named("ABC.txt") + named("ａｂｃ.TXT") + named("ｶﾞｿﾞｳ.jpg") + named("ガゾウ.jpg")
                       + named("ひらがな") + named("ヒラガナ") + named("k.txt") + named("Ｋ.txt");
        expectSameAsReading(cp932(fitting), matcher, std::string(c.text) + " (CP932)");
    }
    // A text with more than one CP932 spelling (∵ is 0x81E6, 0x879A and 0xFA5B)
    // is matched against the decoded names.
    const std::string spellings = cp932(named("a∵b")) + "\"HDD\",\"\x87\x9A\",\"1KB\",\"/d\",\"2003/02/05\",\"1\"\r\n"
                                  + "\"HDD\",\"\xFA\x5B\",\"1KB\",\"/d\",\"2003/02/05\",\"1\"\r\n";
    expectSameAsReading(spellings, SearchMatcher(std::string_view("∵")), "∵");
    EXPECT_EQ(fromBytes(spellings, SearchMatcher(std::string_view("∵")))->records.size(), 3u);
}

TEST(ByteSearch, ListsOfOtherShapesAreLeftToTheReader)
{
    const SearchMatcher matcher(std::string_view("a"));
    for (const std::string &bytes : {named("a") + "\"HDD\",\"a\"\r\n", std::string("\xFF\xFE") + named("a"),
                                     bom + std::string("\xFF") + named("a"), named("a").substr(0, 20)})
        EXPECT_EQ(fromBytes(bytes, matcher), std::nullopt);
}

TEST(FindInLists, EveryKindOfListGivesWhatReadingItWholeGives)
{
    // Lists the bytes are searched in and lists the reader takes, side by side.
    TempFolder folder;
    const std::string records = named("写真 1.jpg") + named("x", "/写真") + named("写真 2.jpg");
    const std::vector<std::pair<QString, std::string>> files = {
        {QStringLiteral("a.csv"), cp932(records)},
        {QStringLiteral("b.csv"), bom + records},
        {QStringLiteral("c.csv"), records},
        {QStringLiteral("d.csv"), cp932(records) + "\"HDD\",\"写真 3\"\r\n"},
        {QStringLiteral("e.csv"), cp932(records) + "\"HDD\",\"\xFF写真\",\"1KB\",\"/d\",\"2003/02/05\",\"1\"\r\n"},
        {QStringLiteral("f.csv"), cp932(records).substr(0, 30)},
        {QStringLiteral("g.csv"), cp932(records + line({"HDD", "写真\n4", "1KB", "/d", "e", "f"}))},
    };
    for (const auto &[name, bytes] : files)
        folder.write(name, QByteArray::fromStdString(bytes));
    for (const SearchOptions options : {SearchOptions{}, SearchOptions{true, true, true, false}}) {
        const SearchMatcher matcher(QStringLiteral("写真"), options);
        NoProgress none;
        const FindResult found = findInLists(folder.path(), matcher, none);
        ASSERT_EQ(found.end, WorkEnd::Done);
        std::size_t at = 0;
        for (const auto &[name, bytes] : files) {
            const ListRead read = readListForFind(folder.file(name), none);
            const std::vector<std::uint32_t> expected = filterFileNames(*read.store, matcher);
            if (expected.empty() && !read.failure)
                continue;
            ASSERT_LT(at, found.lists.size());
            const ListHits &list = found.lists[at++];
            EXPECT_EQ(list.path, folder.file(name));
            EXPECT_EQ(list.records, expected) << name.toStdString();
            ASSERT_EQ(list.hits->count(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(list.hits->record(i), read.store->record(expected[i])) << name.toStdString();
            EXPECT_EQ(list.failure.has_value(), read.failure.has_value()) << name.toStdString();
            if (list.failure && read.failure) {
                EXPECT_EQ(list.failure->reason, read.failure->reason) << name.toStdString();
            }
        }
        EXPECT_EQ(at, found.lists.size());
    }
}
