/*
 * Checks findCopies on folders of list files written from made-up discs, with or without the facts
 * that let contents be matched by hash. Records without facts can be matched only by their CRC and
 * size texts, which different contents may share. The largest test draws random discs and compares
 * groups, singles and totals with a plain grouping by key; smaller ones build a few named files to
 * pin down mixed lists, copied folders, empty files, stopping and size texts. The helpers turn
 * results into sets or names, so that most checks do not depend on the order of the groups.
 */
#include "copies/copiesacrosslists.h"

#include "copiesfixture.h"
#include "listfile/sizetext.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <tuple>

using namespace zorvik;
using namespace zorvik::test;

namespace {

using Place = std::pair<std::uint32_t, std::uint32_t>; ///< (list, record)
using Groups = std::set<std::vector<Place>>;

// Turns the groups into a set of place lists, so the order of the groups does not matter, while
// the members within a group must already come sorted by list and then record. The check is an
// EXPECT because a fatal one cannot be used in a function that returns a value.
Groups groupsOf(const CopiesResult &result)
{
    Groups groups;
    for (const CopyGroup &group : result.groups) {
        std::vector<Place> places;
        for (const CopyMember &m : result.membersOf(group))
            places.emplace_back(m.list, m.record);
        EXPECT_TRUE(std::is_sorted(places.begin(), places.end()));
        groups.insert(places);
    }
    return groups;
}

std::set<Place> singlesOf(const CopiesResult &result)
{
    std::set<Place> singles;
    for (const SingleCopy &s : result.singles)
        singles.emplace(s.list, s.record);
    return singles;
}

/// "list name:file name" of a record, to say what a test expects plainly.
QString nameOf(const CopiesResult &result, std::uint32_t list, std::uint32_t record)
{
    // Takes the last part of the list's path, so record x1 of /tmp/t/a.csv reads "a.csv:x1"
    // wherever the temporary folder lies.
    return result.lists[list].path.section(QLatin1Char('/'), -1) + QLatin1Char(':')
        + result.lists[list].store->text(record, ListField::FileName);
}

/// The groups as names, each "member certainty" joined.
std::set<QStringList> namedGroups(const CopiesResult &result)
{
    std::set<QStringList> named;
    for (const CopyGroup &group : result.groups) {
        QStringList members;
        for (const CopyMember &m : result.membersOf(group))
            members << nameOf(result, m.list, m.record)
                    + (m.certainty == CopyCertainty::ByHash ? QStringLiteral(" hash") : QStringLiteral(" texts"));
        named.insert(members);
    }
    return named;
}

// Runs the search to its end for tests that do not stop it. An end other than Done is noted as a
// failure, but the result is still returned and the test goes on with it.
CopiesResult copiesOf(const TempFolder &folder)
{
    NoProgress progress;
    CopiesResult result = findCopies(folder.path(), progress);
    EXPECT_EQ(result.end, WorkEnd::Done);
    return result;
}

/// A plain reference: each record's key, the groups of two or more records
/// of one key, and the records whose key lies in one list only.
struct Reference {
    Groups groups;
    // A record can be here and in a group as well: two copies within one list form a group, yet
    // their content lies in that list only.
    std::set<Place> singles;
};

// The function keyOf gives an optional key, and K is the type inside it. A record without a key
// goes into neither the groups nor the singles.
template <typename Key>
Reference referenceOf(const std::vector<std::vector<DiscFile>> &discs, const Key &keyOf)
{
    using K = typename std::invoke_result_t<Key, const DiscFile &>::value_type;
    std::map<K, std::vector<Place>> byKey;
    // Going through lists and records upwards leaves the places under each key sorted, which lets
    // them be compared with the members of a group as they stand.
    for (std::uint32_t l = 0; l < discs.size(); ++l)
        for (std::uint32_t r = 0; r < discs[l].size(); ++r)
            if (const std::optional<K> key = keyOf(discs[l][r]))
                byKey[*key].emplace_back(l, r);
    Reference reference;
    for (const auto &[key, places] : byKey) {
        if (places.size() >= 2)
            reference.groups.insert(places);
        // The places are sorted, so if the first and last lie in the same list, all of them do.
        // Places (0,4) and (0,9) are a group and two singles; (0,4) and (2,1) are a group only.
        if (places.front().first == places.back().first)
            reference.singles.insert(places.begin(), places.end());
    }
    return reference;
}

std::optional<std::pair<std::int64_t, int>> byHash(const DiscFile &f)
{
    // Empty files and files that were not read have no key, the latter known by a content below
    // zero.
    if (f.size == 0 || f.content < 0)
        return std::nullopt;
    return std::pair{f.size, f.content};
}

std::optional<std::pair<QString, QString>> byTexts(const DiscFile &f)
{
    const ListRecord record = recordOf(f);
    // The same two exceptions seen through the texts: an unread file has no CRC text, and an empty
    // one has the size text 0B.
    if (record.CrcText.isEmpty() || record.SizeText == QStringLiteral("0B"))
        return std::nullopt;
    return std::pair{record.CrcText, record.SizeText};
}

/// Discs of files drawn from a pool of contents, in folders drawn at random.
/// Few CRC texts and sizes near each other, so that many different contents
/// share their texts; a few contents are empty, a few files were not read.
std::vector<std::vector<DiscFile>> randomDiscs()
{
    // A fixed seed, and plain remainders rather than the library's distributions, whose results
    // may differ between standard libraries, so each run gets the same discs.
    std::mt19937 random(20261225);
    std::vector<std::int64_t> sizes(240);
    // About one content in forty is empty; the rest have 2000 to 4999 bytes.
    for (std::int64_t &size : sizes)
        size = random() % 40 == 0 ? 0 : 2000 + std::int64_t(random() % 3000);
    std::vector<std::vector<DiscFile>> discs(5);
    // Five discs of 300 files draw on 240 contents, about six files to a content, so copies within
    // a disc and across discs are both common.
    for (std::size_t d = 0; d < discs.size(); ++d)
        for (int i = 0; i < 300; ++i) {
            const int content = int(random() % sizes.size());
            // The CRC text is the content's number modulo 6, so contents 7 and 13 both get "1".
            // Where their size texts agree too, only the facts can tell them apart.
            DiscFile file{QStringLiteral("/f%1").arg(random() % 25), QStringLiteral("n%1.bin").arg(i),
                          sizes[std::size_t(content)], content, QString::number(content % 6, 16).toUpper()};
            // About one file in fifty counts as not read: it loses its content and CRC text but
            // keeps its size.
            if (random() % 50 == 0) {
                file.content = -1;
                file.crc.clear();
            }
            discs[d].push_back(file);
        }
    return discs;
}

} // namespace

TEST(Copies, GroupsAndSinglesAreThoseOfAPlainGroupingByHashOrByTexts)
{
    const std::vector<std::vector<DiscFile>> discs = randomDiscs();
    const Reference hashed = referenceOf(discs, byHash);
    const Reference texts = referenceOf(discs, byTexts);
    // The discs share texts between different contents: grouping them by texts would be wrong.
    ASSERT_NE(hashed.groups, texts.groups);
    for (const bool withFacts : {true, false}) {
        SCOPED_TRACE(withFacts ? "with facts" : "without facts");
        // A new folder for each pass, so that the lists of the earlier pass are not searched as
        // well.
        TempFolder folder;
        // The reference numbers lists by disc, so the comparison needs disc0.csv to disc4.csv to
        // come back in that order in result.lists.
        for (std::size_t d = 0; d < discs.size(); ++d)
            writeDisc(folder, QStringLiteral("disc%1.csv").arg(d), discs[d], withFacts);
        const CopiesResult result = copiesOf(folder);
        const Reference &want = withFacts ? hashed : texts;
        // Compared group by group, so that a failure names the group rather than printing them all.
        const Groups got = groupsOf(result);
        // Checked in both directions: first for groups that are missing, then for groups that
        // should not be there.
        for (const auto &g : want.groups)
            EXPECT_TRUE(got.count(g)) << "no group of " << nameOf(result, g.front().first, g.front().second).toStdString();
        for (const auto &g : got)
            EXPECT_TRUE(want.groups.count(g)) << "a group of " << nameOf(result, g.front().first, g.front().second).toStdString();
        EXPECT_EQ(singlesOf(result), want.singles);
        // All lists of a pass are of one kind, so no group mixes the two certainties here; the
        // next test covers mixed groups.
        for (const CopyMember &m : result.members)
            EXPECT_EQ(m.certainty, withFacts ? CopyCertainty::ByHash : CopyCertainty::Unconfirmed);
        std::size_t empty = 0;
        std::size_t unknown = 0;
        for (const auto &disc : discs)
            for (const DiscFile &f : disc) {
                empty += f.size == 0 ? 1u : 0u;
                // An empty file that was also not read counts as empty only, so the two totals do
                // not overlap.
                unknown += f.size != 0 && f.crc.isEmpty() ? 1u : 0u;
            }
        EXPECT_EQ(result.emptyFiles, empty);
        EXPECT_EQ(result.unknownContent, unknown);
        // Every extra copy (all but one of each group) is counted once, by list and by pair.
        std::uint64_t extras = 0;
        std::int64_t bytes = 0;
        for (const CopyGroup &g : result.groups) {
            extras += std::uint64_t(g.memberCount) - 1;
            // A group of three files of 3000 bytes adds two extras and 6000 bytes. Without facts
            // there is no exact size, so the bytes come from the first member's size text, which
            // the other members share.
            bytes += (g.memberCount - 1)
                * (withFacts ? g.size
                             : bytesOfSizeText(
                                   result.lists[result.members[g.firstMember].list]
                                       .store->field(result.members[g.firstMember].record, ListField::SizeText)));
        }
        std::uint64_t byList = 0;
        std::uint64_t byPair = 0;
        std::int64_t listBytes = 0;
        for (const ExtraBytes &e : result.extraByList) {
            byList += e.copies;
            // The bytes are kept apart by certainty; their sum must match the total over the
            // groups.
            listBytes += e.byHashBytes + e.unconfirmedBytes;
        }
        // For the pairs only the number of copies is compared, not the bytes.
        for (const ExtraPair &p : result.extraByPair)
            byPair += p.bytes.copies;
        EXPECT_EQ(byList, extras);
        EXPECT_EQ(byPair, extras);
        EXPECT_EQ(listBytes, bytes);
    }
}

TEST(Copies, RecordsByTextsJoinOnlyTheOneGroupByHashWithTheirTexts)
{
    TempFolder folder;
    // The files x3, y3, w1 and w2 get the content -1 but keep a CRC text, so they can be matched
    // by their texts and by nothing else.
    auto file = [](const char *name, std::int64_t size, int content, const char *crc) {
        return DiscFile{QStringLiteral("/d"), QString::fromUtf8(name), size, content, QString::fromUtf8(crc)};
    };
    writeDisc(folder, QStringLiteral("a.csv"),
              {file("x1", 3000, 1, "AB"), file("y1", 3000, 2, "CD"), file("z1", 3000, 3, "EF")}, true);
    // y2 has y1's texts but another content.
    writeDisc(folder, QStringLiteral("b.csv"), {file("x2", 3000, 1, "AB"), file("y2", 3000, 4, "CD")}, true);
    // Without facts: x3 has the texts of the one group x; y3 those of y1 and y2, which are not one content.
    writeDisc(folder, QStringLiteral("c.csv"),
              {file("x3", 3000, -1, "AB"), file("y3", 3000, -1, "CD"), file("w1", 3000, -1, "99")}, false);
    writeDisc(folder, QStringLiteral("d.csv"), {file("w2", 3000, -1, "99")}, false);
    const CopiesResult result = copiesOf(folder);
    // The texts of x3 lead to one content, so it joins that group. Those of y3 fit y1 and y2,
    // which differ, so joining either would be a guess and y3 stays out. With no hashed group to
    // join, w1 and w2 form one by texts.
    EXPECT_EQ(namedGroups(result),
              (std::set<QStringList>{{"a.csv:x1 hash", "b.csv:x2 hash", "c.csv:x3 texts"},
                                     {"c.csv:w1 texts", "d.csv:w2 texts"}}));
    // One member matched by texts is enough to make its whole group unconfirmed, even where two
    // others agree by hash.
    for (const CopyGroup &g : result.groups)
        EXPECT_EQ(g.certainty, CopyCertainty::Unconfirmed);
    QStringList singles;
    for (const SingleCopy &s : result.singles)
        singles << nameOf(result, s.list, s.record);
    // A plain list, so the order by list and then record is tested too.
    EXPECT_EQ(singles, (QStringList{"a.csv:y1", "a.csv:z1", "b.csv:y2", "c.csv:y3"}));
    EXPECT_EQ(result.singles.front().size(), 3000);
    // The last single is y3, whose list has no facts: its exact size is unknown and given as -1,
    // while y1 in front has its 3000 bytes.
    EXPECT_EQ(result.singles.back().size(), -1);
}

TEST(Copies, AFolderOfCopiesOfAnotherFolderIsToldOnceAsACopiedFolder)
{
    TempFolder folder;
    // The CRC text is the content's number in hexadecimal, so 10 gives "A" and each content here
    // has its own. Files have 1500 bytes unless a size is given.
    auto file = [](const char *dir, const char *name, int content, std::int64_t size = 1500) {
        return DiscFile{QString::fromUtf8(dir), QString::fromUtf8(name), size, content,
                        QString::number(content, 16).toUpper()};
    };
    writeDisc(folder, QStringLiteral("a.csv"),
              {file("/photos", "p1", 10), file("/photos", "p2", 11), file("/photos", "p3", 12),
               file("/other", "q", 13)},
              true);
    // The same three under other names (and an empty file, which does not count);
    // two of them; one of them with a file found nowhere else; one file alone.
    writeDisc(folder, QStringLiteral("b.csv"),
              {file("/backup/pics", "r1", 12), file("/backup/pics", "empty", 50, 0), file("/backup/pics", "r2", 10),
               file("/backup/pics", "r3", 11)},
              true);
    writeDisc(folder, QStringLiteral("c.csv"),
              {file("/some", "s1", 10), file("/some", "s2", 11), file("/mixed", "m1", 13), file("/mixed", "m2", 99)},
              true);
    writeDisc(folder, QStringLiteral("d.csv"), {file("/single", "t", 13)}, true);
    const CopiesResult result = copiesOf(folder);
    QStringList folders;
    // The folder is read from one of its records. The four texts go in with one call, and the two
    // numbers then fill %5 and %6 in turn.
    for (const CopiedFolder &f : result.folders)
        folders << QStringLiteral("%1 %2 of %3 %4: %5 files, %6 bytes")
                       .arg(result.lists[f.list].path.section(QLatin1Char('/'), -1),
                            result.lists[f.list].store->text(f.record, ListField::Folder),
                            result.lists[f.ofList].path.section(QLatin1Char('/'), -1),
                            result.lists[f.ofList].store->text(f.ofRecord, ListField::Folder))
                       .arg(f.files)
                       .arg(f.bytes);
    // The files of /some are also in /backup/pics, but the folder is told once, against /photos in
    // the earliest list, and /photos itself is not called a copy. Neither /mixed, where m2 is
    // found nowhere else, nor /single with its one file is told. Three files of 1500 bytes make
    // the 4500.
    EXPECT_EQ(folders, (QStringList{"b.csv /backup/pics of a.csv /photos: 3 files, 4500 bytes",
                                    "c.csv /some of a.csv /photos: 2 files, 3000 bytes"}));
    for (const CopyMember &m : result.members) {
        const QString where = result.lists[m.list].store->text(m.record, ListField::Folder);
        // Members in /photos, /other, /mixed and /single must not carry the flag, although their
        // files have copies too.
        EXPECT_EQ(m.inCopiedFolder, where == QStringLiteral("/backup/pics") || where == QStringLiteral("/some"))
            << nameOf(result, m.list, m.record).toStdString();
    }
    EXPECT_EQ(result.emptyFiles, 1u);
}

TEST(Copies, EmptyFilesAreNeverGroupedNorSingle)
{
    TempFolder folder;
    // All three records share content, CRC text and size, so they would form a group by hash or by
    // texts if empty files were not left out first.
    const DiscFile empty{QStringLiteral("/d"), QStringLiteral("e"), 0, 7, QStringLiteral("0")};
    writeDisc(folder, QStringLiteral("a.csv"), {empty, empty}, true);
    writeDisc(folder, QStringLiteral("b.csv"), {empty}, false);
    const CopiesResult result = copiesOf(folder);
    EXPECT_TRUE(result.groups.empty());
    EXPECT_TRUE(result.singles.empty());
    EXPECT_EQ(result.emptyFiles, 3u);
}

TEST(Copies, AStopEndsTheReadingAsCancelled)
{
    TempFolder folder;
    // The same file on four discs would make one group of four if the search ran to its end, so
    // the empty groups below show that a stopped search gives no partial result.
    for (int d = 0; d < 4; ++d)
        writeDisc(folder, QStringLiteral("d%1.csv").arg(d), {DiscFile{"/d", "x", 10, 1, "1"}}, true);
    class Stop final : public Progress {
    public:
        // Answers false from the first call, which asks the search to stop.
        bool step(qint64, qint64, const QString &) override { return false; }
    } stop;
    const CopiesResult result = findCopies(folder.path(), stop);
    EXPECT_EQ(result.end, WorkEnd::Cancelled);
    EXPECT_TRUE(result.groups.empty());
}

TEST(Copies, SizeTextsGiveTheirBytesRoughly)
{
    // A KB is 1024 bytes, but each step above it is 1000: 1.2MB is 1.2 × 1000 × 1024 = 1228800. A
    // text with no number, a unit in small letters or a trailing space gives -1, which cannot be
    // mistaken for the 0 of an empty file.
    const std::vector<std::pair<std::string_view, std::int64_t>> cases = {
        {"0B", 0}, {"1000B", 1000}, {"3KB", 3072}, {"1.2MB", 1228800}, {"2.5GB", 2560000000}, {"", -1},
        {"KB", -1}, {"3kb", -1}, {"3KB ", -1}};
    for (const auto &[text, bytes] : cases)
        EXPECT_EQ(bytesOfSizeText(text), bytes) << text;
    // Size texts are rounded, so the way back is only near the length. The allowance is 5 percent
    // plus 1024 bytes: 1274 bytes for a length of 5000, and 151024 for three million.
    for (const std::int64_t length : {0LL, 1023LL, 5000LL, 3'000'000LL})
        EXPECT_NEAR(double(bytesOfSizeText(sizeText(length).toStdString())), double(length),
                    double(length) * 0.05 + 1024);
}
