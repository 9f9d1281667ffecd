/*
 * Exercises findInLists(), which searches the file names held in the lists of a folder and returns
 * a FindResult: how the search ended, how many lists it counted, and a ListHits for a list that
 * has hits or a failure. Several tests write real files into a TempFolder, run the find over it
 * and compare the hits as short text lines. The helpers turn records into the CP932 bytes of such
 * files. Other tests stop the find through its Progress, watch what it reports there, or set
 * readListForFind() beside readList() and expect the same records from both.
 */
#include "search/findinlists.h"

#include "platform/textcodec.h"
#include "testfiles.h"
#include "listlines.h"

#include <QFile>

#include <gtest/gtest.h>

#include <thread>

#include <unistd.h>

using namespace zorvik;
using namespace zorvik::test;

namespace {

// Fills the fields a test does not care about with fixed values. The search texts used here do not
// occur in them, so a hit has to come from the name, and a record read back can be compared with a
// fresh named() of the same name.
ListRecord named(const QString &name, const QString &folder = QStringLiteral("/data"))
{
    return {QStringLiteral("HDD"), name, QStringLiteral("1KB"), folder, QStringLiteral("2003/02/05"), QStringLiteral("1")};
}

/// A list file as our writers make it: CP932.
QByteArray cp932List(const std::vector<ListRecord> &records)
{
    // The lines are joined as UTF-8 and encoded in one go. value() needs the encoding to have
    // succeeded, so names passed here must fit CP932; a name with Ä goes through listLine() alone
    // instead.
    QByteArray utf8;
    for (const ListRecord &r : records)
        utf8 += listLine(r);
    return encodeCp932(QString::fromUtf8(utf8)).value();
}

/// Hits as "list name: file name", in the order found.
QStringList hitLines(const FindResult &result)
{
    // A list that failed without giving hits adds no line here, so tests that expect a failure
    // look at result.lists as well.
    QStringList lines;
    for (const ListHits &list : result.lists)
        for (std::size_t i = 0; i < list.records.size(); ++i)
            lines << list.path.section(QLatin1Char('/'), -1) + QStringLiteral(": ")
                    + list.hits->text(i, ListField::FileName);
    return lines;
}

/// Stops the find at its n-th step.
class StopAfter final : public Progress {
public:
    // The count drops before it is compared, so StopAfter(1) refuses the very first step (1
    // becomes 0) and StopAfter(2) lets one step pass and refuses the second. Later steps are
    // refused too, as the count goes on below zero.
    explicit StopAfter(int steps) : m_left(steps) {}
    bool step(qint64, qint64, const QString &) override { return --m_left > 0; }

private:
    int m_left;
};

} // namespace

TEST(FindInLists, FindsInEveryListOfTheFolderInNameOrderThenRecordOrder)
{
    TempFolder folder;
    // Written out of name order, so the order of the result must come from the find and not from
    // the order of creation. The endings .CSV and .Csv show that the case of the extension does
    // not matter.
    folder.write(QStringLiteral("b.csv"), cp932List({named("b1 写真.jpg"), named("other"), named("b3 写真.jpg")}));
    folder.write(QStringLiteral("A.CSV"), cp932List({named("a1 写真.jpg")}));
    folder.write(QStringLiteral("c.Csv"), cp932List({named("nothing here")}));
    folder.write(QStringLiteral("d.txt"), cp932List({named("d 写真.jpg")}));   // not a list
    folder.write(QStringLiteral("e.csv.bak"), cp932List({named("e 写真.jpg")})); // not a list either
    // A link to a list counts as a list of its own and reports the hits of its target under the
    // link's name. The four lists are thus A.CSV, b.csv, c.Csv and link.csv.
    QFile::link(folder.file(QStringLiteral("b.csv")), folder.file(QStringLiteral("link.csv")));

    NoProgress none;
    const FindResult result = findInLists(folder.path(), SearchMatcher(QStringLiteral("写真")), none);
    EXPECT_EQ(result.end, WorkEnd::Done);
    EXPECT_EQ(result.listCount, 4u);
    EXPECT_EQ(hitLines(result), (QStringList{"A.CSV: a1 写真.jpg", "b.csv: b1 写真.jpg", "b.csv: b3 写真.jpg",
                                             "link.csv: b1 写真.jpg", "link.csv: b3 写真.jpg"}));
    ASSERT_EQ(result.lists.size(), 3u); // c.Csv has no hit and nothing to report
    // records holds the positions within the list, while hits holds just the matching records.
    // "b3" is therefore record 2 of b.csv but entry 1 of hits.
    EXPECT_EQ(result.lists[1].records, (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(result.lists[1].hits->record(1), named("b3 写真.jpg"));
    EXPECT_EQ(result.lists[1].path, folder.file(QStringLiteral("b.csv")));
    EXPECT_FALSE(result.lists[1].failure);
    EXPECT_EQ(result.hitCount(), 5u);
}

TEST(FindInLists, TakesTheSearchOptions)
{
    TempFolder folder;
    // With kana, width and case folded, the three names become ガイド.pdf, ガイド.txt and ガイド.pdf. The
    // second still fails because a wildcard text must cover the whole name, extension included;
    // without options just the exact spelling is left.
    folder.write(QStringLiteral("x.csv"), cp932List({named("ｶﾞｲﾄﾞ.PDF"), named("がいど.txt"), named("ガイド.pdf")}));
    NoProgress none;
    SearchOptions options;
    options.ignoreWidth = options.ignoreKana = options.ignoreCase = options.wildcards = true;
    EXPECT_EQ(hitLines(findInLists(folder.path(), SearchMatcher(QStringLiteral("ガイド.pdf"), options), none)),
              (QStringList{"x.csv: ｶﾞｲﾄﾞ.PDF", "x.csv: ガイド.pdf"}));
    EXPECT_EQ(hitLines(findInLists(folder.path(), SearchMatcher(QStringLiteral("ガイド.pdf")), none)),
              (QStringList{"x.csv: ガイド.pdf"}));
}

TEST(FindInLists, ABrokenListGivesTheHitsOfItsWholeRecordsAndIsReported)
{
    TempFolder folder;
    // The miss in the middle makes the expected positions 0 and 2 rather than 0 and 1. The cut
    // record added below would be number 3 and holds "hit" in its name, so it would show up if
    // incomplete records were searched.
    QByteArray broken = cp932List({named("hit one"), named("miss"), named("hit two")});
    broken += "\"HDD\",\"hit cut\",\"1KB\",\"/data\",\"2003/02/05\""; // cut short in its fifth field of six
    folder.write(QStringLiteral("broken.csv"), broken);
    folder.write(QStringLiteral("fine.csv"), cp932List({named("hit three")}));
    folder.write(QStringLiteral("unreadable.csv"), cp932List({named("hit four")}));
    QFile::setPermissions(folder.file(QStringLiteral("unreadable.csv")), QFileDevice::Permissions());
    // Asks the system whether the removed permissions have any effect, since they do not bind
    // root. The checks on the third list depend on the answer.
    const bool canStillRead = QFile(folder.file(QStringLiteral("unreadable.csv"))).open(QIODevice::ReadOnly);

    NoProgress none;
    const FindResult result = findInLists(folder.path(), SearchMatcher(QStringLiteral("hit")), none);
    EXPECT_EQ(result.end, WorkEnd::Done);
    ASSERT_GE(result.lists.size(), 2u);
    EXPECT_EQ(result.lists[0].path, folder.file(QStringLiteral("broken.csv")));
    ASSERT_TRUE(result.lists[0].failure);
    EXPECT_EQ(result.lists[0].failure->number, FailureNumber::InputPastEnd);
    EXPECT_EQ(result.lists[0].records, (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(result.lists[1].path, folder.file(QStringLiteral("fine.csv")));
    EXPECT_FALSE(result.lists[1].failure);
    if (!canStillRead) { // running as root reads it all the same
        ASSERT_EQ(result.lists.size(), 3u);
        EXPECT_TRUE(result.lists[2].failure);
        EXPECT_TRUE(result.lists[2].records.empty());
    }
    // Limited to the first three lines because "hit four" follows as a fourth when the last list
    // could be read after all.
    EXPECT_EQ(hitLines(result).mid(0, 3), (QStringList{"broken.csv: hit one", "broken.csv: hit two", "fine.csv: hit three"}));
}

TEST(FindInLists, ListLinksThatLeadNowhereAreReportedInTheirPlaceAndTheRestIsSearched)
{
    TempFolder folder;
    folder.write(QStringLiteral("a.csv"), cp932List({named("hit one")}));
    folder.write(QStringLiteral("d.csv"), cp932List({named("hit two")}));
    // The target is relative and is looked up from the link's own folder, where no nowhere.csv
    // exists. c.CSV points to itself, so opening it runs into the system's limit on following
    // links. e.txt leads nowhere as well, but its name is not that of a list, which keeps the
    // count at 4.
    ASSERT_EQ(::symlink("nowhere.csv", folder.file(QStringLiteral("b.csv")).toLocal8Bit().constData()), 0);
    ASSERT_EQ(::symlink("c.CSV", folder.file(QStringLiteral("c.CSV")).toLocal8Bit().constData()), 0);
    ASSERT_EQ(::symlink("nowhere", folder.file(QStringLiteral("e.txt")).toLocal8Bit().constData()), 0);

    NoProgress none;
    const FindResult result = findInLists(folder.path(), SearchMatcher(QStringLiteral("hit")), none);
    EXPECT_EQ(result.end, WorkEnd::Done);
    EXPECT_EQ(result.listCount, 4u);
    ASSERT_EQ(result.lists.size(), 4u);
    QStringList names;
    for (const ListHits &list : result.lists)
        names << list.path.section(QLatin1Char('/'), -1) + (list.failure ? QStringLiteral(" failed") : QString());
    EXPECT_EQ(names, (QStringList{"a.csv", "b.csv failed", "c.CSV failed", "d.csv"}));
    // These are pieces of the system's own messages for ENOENT and ELOOP, so the two kinds of dead
    // link are told apart by their reason.
    EXPECT_TRUE(result.lists[1].failure->reason.contains(QStringLiteral("No such file")));
    EXPECT_TRUE(result.lists[2].failure->reason.contains(QStringLiteral("symbolic links")));
    EXPECT_EQ(hitLines(result), (QStringList{"a.csv: hit one", "d.csv: hit two"}));
}

TEST(FindInLists, AFolderThatCannotBeListedFails)
{
    NoProgress none;
    // Here the failure belongs to the whole find and sits in result.failure. A single list that
    // cannot be read leaves the end at Done and carries its failure in its own ListHits.
    const FindResult result = findInLists(QStringLiteral("/no/such/folder"), SearchMatcher(QStringLiteral("x")), none);
    EXPECT_EQ(result.end, WorkEnd::Failed);
    EXPECT_TRUE(result.failure);
    EXPECT_TRUE(result.lists.empty());
}

TEST(FindInLists, AnEmptyFolderFindsNothing)
{
    TempFolder folder;
    NoProgress none;
    const FindResult result = findInLists(folder.path(), SearchMatcher(QStringLiteral("x")), none);
    // A folder without lists is a finished search and not a failure.
    EXPECT_EQ(result.end, WorkEnd::Done);
    EXPECT_EQ(result.listCount, 0u);
    EXPECT_TRUE(result.lists.empty());
}

TEST(FindInLists, CancelStopsEveryReadingAndGivesNoHits)
{
    TempFolder folder;
    // All 40 lists hold hits, so an empty result after the stop means that hits already found were
    // dropped, not that there were none.
    const QByteArray list = cp932List({named("hit"), named("hit"), named("hit")});
    for (int i = 0; i < 40; ++i)
        folder.write(QStringLiteral("list%1.csv").arg(i, 2, 10, QLatin1Char('0')), list);
    // The first step comes before any reading, the second after some or all:
    // a stop at either gives a cancelled find.
    for (const int steps : {1, 2}) {
        StopAfter stop(steps);
        const FindResult result = findInLists(folder.path(), SearchMatcher(QStringLiteral("hit")), stop);
        EXPECT_EQ(result.end, WorkEnd::Cancelled) << steps;
        EXPECT_TRUE(result.lists.empty()) << steps;
    }
}

// The count is of lists; the bytes read of them all go beside it, for the bar and the time left.
TEST(FindInLists, ProgressCountsTheListsAndTheirBytesOnTheCallingThread)
{
    TempFolder folder;
    qint64 bytes = 0;
    for (int i = 0; i < 12; ++i)
        bytes += QFile(folder.write(QStringLiteral("l%1.csv").arg(i), numberedList(50 + i))).size();

    // Keeps its notes in plain members without a lock, which is sound as long as the calls come
    // from the calling thread; sameThread checks that very rule. Both flags are joined with &&, so
    // one wrong call leaves them false to the end.
    class Recording final : public Progress {
    public:
        bool step(qint64 done, qint64 total, const QString &) override
        {
            sameThread = sameThread && std::this_thread::get_id() == caller;
            monotonic = monotonic && done >= last;
            last = done;
            lastTotal = total;
            return true;
        }
        void bytes(qint64 done, qint64 total) override
        {
            sameThread = sameThread && std::this_thread::get_id() == caller;
            monotonic = monotonic && done >= lastBytes;
            lastBytes = done;
            bytesTotal = total;
        }
        // Set when the object is built, which happens on the test's own thread just before the
        // find starts.
        std::thread::id caller = std::this_thread::get_id();
        bool sameThread = true;
        bool monotonic = true;
        qint64 last = 0;
        qint64 lastTotal = 0;
        qint64 lastBytes = 0;
        qint64 bytesTotal = 0;
    } progress;
    const FindResult result = findInLists(folder.path(), SearchMatcher(QStringLiteral("file1")), progress);
    EXPECT_EQ(result.end, WorkEnd::Done);
    EXPECT_TRUE(progress.sameThread);
    EXPECT_TRUE(progress.monotonic);
    EXPECT_EQ(progress.lastTotal, 12);
    // The last report must reach the total, 12 of 12 lists, and the bytes must end at the summed
    // file sizes, so a bar driven by either comes to its end.
    EXPECT_EQ(progress.last, 12);
    EXPECT_EQ(progress.bytesTotal, bytes);
    EXPECT_EQ(progress.lastBytes, bytes);
}

TEST(FindInLists, ReadsEachListAsTheViewerDoes)
{
    TempFolder folder;
    const QByteArray bom = QByteArray::fromStdString(std::string(utf8Bom));
    // The lists below differ in encoding, in shape and in how they end, with one of 30000 records
    // for size. A new way of reading for the find must agree with readList() on all of them.
    const std::vector<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("cp932.csv"), cp932List({named("写真.jpg"), named("a,b.txt", QStringLiteral("C:\\x,y"))})},
        {QStringLiteral("bom.csv"), bom + listLine(named("Ä写真.jpg"))},
        {QStringLiteral("utf8.csv"), listLine(named("Ä写真.jpg")) + listLine(named("b"))},
        {QStringLiteral("bad.csv"), cp932List({named("x")}) + "\"HDD\",\"\xFF\xFE\",\"1KB\",\"/d\",\"2003/02/05\",\"1\"\r\n"},
        {QStringLiteral("shifted.csv"), "\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\"\r\n\"1\",\"2\",\"3\",\"4\",\"5\"\r\n"},
        {QStringLiteral("broken.csv"), cp932List({named("x")}) + "\"HDD\",\"y\"\r\n"},
        {QStringLiteral("nocrlf.csv"), "\"HDD\",\"y\",\"1KB\",\"/d\",\"2003/02/05\",\"1\""},
        {QStringLiteral("empty.csv"), QByteArray()},
        {QStringLiteral("big.csv"), numberedList(30000)},
    };
    NoProgress none;
    for (const auto &[name, bytes] : files) {
        const QString path = folder.write(name, bytes);
        const ListRead viewer = readList(path, listRecordFieldCount, none);
        const ListRead found = readListForFind(path, none);
        // Must hold before the loop runs, as the loop asks both stores for the same positions.
        ASSERT_EQ(found.store->count(), viewer.store->count()) << name.toStdString();
        for (std::size_t i = 0; i < viewer.store->count(); ++i)
            EXPECT_EQ(found.store->record(i), viewer.store->record(i)) << name.toStdString() << " record " << i;
        EXPECT_EQ(found.failure.has_value(), viewer.failure.has_value()) << name.toStdString();
        if (found.failure && viewer.failure) {
            EXPECT_EQ(found.failure->number, viewer.failure->number) << name.toStdString();
        }
    }
    const ListRead missing = readListForFind(folder.file(QStringLiteral("missing.csv")), none);
    ASSERT_TRUE(missing.failure);
    // The number is compared with what readList() gives for the same path, so the test does not
    // fix which number a missing file has.
    EXPECT_EQ(missing.failure->number, readList(folder.file(QStringLiteral("missing.csv")), listRecordFieldCount, none).failure->number);
}
