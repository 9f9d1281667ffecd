/*
 * Checks the path from a file list to a drawn map. Records built in memory go through a store into
 * a FolderTree, which adds up files and bytes for each folder; listStatistics() and
 * layoutTreemap() read that tree, and writeTreemapPicture() puts the laid-out rectangles into a
 * PNG or SVG file. Expected values come from hand-worked numbers or from a slow recount over the
 * plain records, so a tree is not judged by its own sums. Items are passed around as indexes: a
 * record's place in the list, or a node's place in nodes().
 */
#include "overview/foldertree.h"
#include "overview/liststatistics.h"
#include "overview/treemaplayout.h"
#include "overview/treemappicture.h"
#include "listfile/sizetext.h"

#include "listlines.h"
#include "testfiles.h"

#include <QImage>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

namespace zorvik {
namespace {

using test::TempFolder;

// The record takes its values by position, with the folder fourth, while callers here give the
// folder first.
ListRecord fileRecord(const QString &folder, const QString &name, const QString &size,
                      const QString &date = QStringLiteral("2020/01/01"))
{
    return {QStringLiteral("HDD"), name, size, folder, date, QString()};
}

std::shared_ptr<const RecordStore> storeOf(const std::vector<ListRecord> &records)
{
    return RecordStore::fromRecords(records);
}

/// True when `folder` is `ancestor` or lies below it, by the texts alone.
bool within(const std::string &folder, const std::string &ancestor)
{
    // An empty ancestor stands above everything, relative or absolute, Windows or Unix.
    if (ancestor.empty() || folder == ancestor)
        return true;
    if (folder.size() <= ancestor.size() || folder.compare(0, ancestor.size(), ancestor) != 0)
        return false;
    // A shared beginning is not enough: "C:\Docs\a,b" starts with "C:\Docs\a", but the next
    // character is a comma, so it is a sibling. An ancestor such as "C:\" already ends in its
    // separator, so there the beginning alone decides; the character after it is the "D" of
    // "Docs".
    const char last = ancestor.back();
    return last == '/' || last == '\\' || folder[ancestor.size()] == '/' || folder[ancestor.size()] == '\\';
}

TEST(SizeFromText, ReadsTheSizeTextsTheListsHold)
{
    // Plain byte counts are exact, other units are estimates. Whole KB stand for the middle of
    // their range: 12KB is 12 * 1024 + 512 = 12800. An MB counts as 1000 KB, so 1.5MB is 1.5 *
    // 1024000 = 1536000, and a GB as 1000 of those MB. 1.0MB gives 1024001, one more than the
    // plain product. The last three texts have a valid form but exceed 64 bits: 9100000000.5GB
    // would be about 9.3e18, above the limit of about 9.22e18.
    const struct {
        const char *text;
        std::optional<std::int64_t> bytes;
        bool exact;
    } cases[] = {
        {"0B", 0, true},
        {"512B", 512, true},
        {"1024B", 1024, true},
        {"12KB", 12 * 1024 + 512, false},
        {"1.5MB", 1536000, false},
        {"2.1GB", 2150400000, false},
        {"1.0MB", 1024001, false},
        {"3000.0GB", 3072000000000, false},
        {"", std::nullopt, false},
        {"KB", std::nullopt, false},
        {"1.5B", std::nullopt, false},
        {"12kb", std::nullopt, false},
        {"1.MB", std::nullopt, false},
        {"12 KB", std::nullopt, false},
        {"99999999999999999999B", std::nullopt, false},
        {"99999999999GB", std::nullopt, false},
        {"9100000000.5GB", std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto size = sizeFromText(c.text);
        // Must stop the test on a mismatch, since the comparison below dereferences c.bytes.
        ASSERT_EQ(size.has_value(), c.bytes.has_value());
        if (size) {
            EXPECT_EQ(size->bytes, *c.bytes);
            EXPECT_EQ(size->exact, c.exact);
        }
    }
    // What a text stands for is shown again as that very text.
    for (const std::int64_t length : {std::int64_t(0), std::int64_t(1025), std::int64_t(2047), std::int64_t(1024001),
                                      std::int64_t(5'000'000), std::int64_t(1024000001), std::int64_t(7'777'777'777)}) {
        // The byte count itself may change on the way, as a rounded text stands for many lengths;
        // just the text has to survive the round trip.
        const QString text = sizeText(length);
        const auto read = sizeFromText(text.toStdString());
        ASSERT_TRUE(read) << text.toStdString();
        EXPECT_EQ(sizeText(read->bytes), text);
    }
}

/// A list of nested folders in both separators' styles, with the root's and
/// a drive root's own files, against sums taken from the texts alone.
TEST(FolderTree, EveryFolderCountsWhatLiesInAndBelowIt)
{
    // A fixed seed, with the raw numbers reduced by % instead of a library distribution, gives the
    // same list on each run and platform.
    std::mt19937 random(7);
    // "C:\Docs\a,b" is here for its comma: in byte order a comma sorts before both separators, so
    // this path falls between "C:\Docs\a" and "C:\Docs\a\b", and a subtree is not one unbroken run
    // of sorted paths. The empty folder at the end has to become a node as well.
    const std::vector<QString> folders{
        QStringLiteral("C:\\"),          QStringLiteral("C:\\Docs"),      QStringLiteral("C:\\Docs\\a"),
        QStringLiteral("C:\\Docs\\a\\b"), QStringLiteral("C:\\Docs\\a,b"), QStringLiteral("C:\\写真\\2003"),
        QStringLiteral("/"),             QStringLiteral("/usr/share"),    QStringLiteral("/usr/share/doc/x"),
        QStringLiteral("/usr/lib"),      QString(),
    };
    const std::vector<QString> sizes{QStringLiteral("512B"), QStringLiteral("12KB"), QStringLiteral("1.5MB"),
                                     QStringLiteral("0B"), QStringLiteral("?")};
    std::vector<ListRecord> records;
    for (int i = 0; i < 3000; ++i) {
        // Runs of one folder, as lists hold them, and folders met again later.
        const QString &folder = folders[random() % folders.size()];
        // Counting down to zero inclusive makes runs of one to four records: a draw of 3 gives k =
        // 3, 2, 1, 0. The records of a run share one file name, so equal paths occur too.
        for (int k = int(random() % 4); k >= 0; --k)
            records.push_back(fileRecord(folder, QStringLiteral("f%1.txt").arg(i), sizes[random() % sizes.size()]));
    }
    const FolderTree tree = FolderTree::build(storeOf(records));

    std::map<std::string, std::pair<std::uint64_t, std::int64_t>> seen;
    std::set<std::string> paths;
    // insert() reports false for a path already in the set, which is how a folder split over two
    // nodes would show.
    for (const FolderTree::Node &node : tree.nodes())
        EXPECT_TRUE(paths.insert(std::string(node.path)).second) << "one node a folder: " << node.path;
    for (const QString &folder : folders)
        EXPECT_TRUE(paths.count(folder.toStdString())) << folder.toStdString();
    // toStdString() yields UTF-8, and node paths are compared with these literals byte for byte,
    // so the source has to be compiled with UTF-8 narrow strings.
    for (const char *between : {"C:\\写真", "/usr", "/usr/share/doc"})
        EXPECT_TRUE(paths.count(between)) << "a parent no record names is made: " << between;

    // The recount tests each node against each record. It is slow, but it uses nothing of the tree
    // except the node's path.
    for (std::uint32_t n = 0; n < tree.nodes().size(); ++n) {
        const FolderTree::Node &node = tree.node(n);
        const std::string path(node.path);
        std::uint64_t files = 0;
        std::int64_t bytes = 0;
        std::set<std::uint32_t> expected;
        for (std::uint32_t r = 0; r < records.size(); ++r) {
            if (!within(records[r].Folder.toStdString(), path))
                continue;
            ++files;
            const auto size = sizeFromText(records[r].SizeText.toStdString());
            // A size that can't be read adds no bytes, yet its file has already been counted
            // above.
            bytes += size ? size->bytes : 0;
            expected.insert(r);
        }
        SCOPED_TRACE(path);
        EXPECT_EQ(node.files, files);
        EXPECT_EQ(node.bytes, bytes);
        // The order of allRecords() is left open, hence the comparison as sets.
        // recordsInListOrder() has to ascend, because a record's index is its place in the list.
        const auto all = tree.allRecords(n);
        EXPECT_EQ(std::set<std::uint32_t>(all.begin(), all.end()), expected);
        const std::vector<std::uint32_t> inOrder = tree.recordsInListOrder(n);
        EXPECT_TRUE(std::is_sorted(inOrder.begin(), inOrder.end()));
        EXPECT_EQ(inOrder.size(), expected.size());
        // Links have to agree in both directions, as code may walk down by children and up by
        // parent.
        for (const std::uint32_t child : node.children)
            EXPECT_EQ(tree.node(child).parent, n);
    }
    EXPECT_EQ(tree.root(), 0u) << "records under several top folders";
    EXPECT_FALSE(tree.exact());

    // Children by size: the largest first; by name: in byte order.
    for (std::uint32_t n = 0; n < tree.nodes().size(); ++n) {
        // Neighbours may tie on bytes, so the order by size allows equality. Names of siblings
        // differ, so the order by name below is strict. Starting at 1 leaves folders with fewer
        // than two children without a pair to compare.
        const auto bySize = tree.children(n, FolderOrder::Size);
        for (std::size_t i = 1; i < bySize.size(); ++i)
            EXPECT_GE(tree.node(bySize[i - 1]).bytes, tree.node(bySize[i]).bytes);
        const auto byName = tree.children(n, FolderOrder::Name);
        for (std::size_t i = 1; i < byName.size(); ++i)
            EXPECT_LT(tree.node(byName[i - 1]).name, tree.node(byName[i]).name);
    }
}

// One 8000000000GB file is 8.192e18 bytes and still fits in 64 signed bits; a second one already
// passes the limit of about 9.22e18. The sum has to stop at INT64_MAX instead of wrapping to a
// negative number, in the tree and in the statistics, where the four files form a single group.
TEST(FolderTree, SizesThatAddUpToMoreThanCanBeCountedStayAtTheLargest)
{
    std::vector<ListRecord> records;
    for (int i = 0; i < 4; ++i)
        records.push_back(fileRecord(QStringLiteral("/huge/%1").arg(i), QStringLiteral("f"), QStringLiteral("8000000000GB")));
    const FolderTree tree = FolderTree::build(storeOf(records));
    EXPECT_EQ(tree.node(tree.root()).bytes, INT64_MAX);
    EXPECT_EQ(listStatistics(tree).byExtension.at(0).bytes, INT64_MAX);
}

TEST(FolderTree, RootIsTheFolderEveryRecordLiesIn)
{
    // Neither record lies in /media or /, so the root moves down to the deepest folder that holds
    // both, and its bytes are 1 + 2.
    const FolderTree tree = FolderTree::build(storeOf({
        fileRecord(QStringLiteral("/media/disc/a"), QStringLiteral("x"), QStringLiteral("1B")),
        fileRecord(QStringLiteral("/media/disc/b/c"), QStringLiteral("y"), QStringLiteral("2B")),
    }));
    EXPECT_EQ(tree.node(tree.root()).path, "/media/disc");
    EXPECT_EQ(tree.node(tree.root()).bytes, 3);
    EXPECT_TRUE(tree.exact());
    EXPECT_EQ(tree.recordPath(1), "/media/disc/b/c/y");
    const FolderTree windows = FolderTree::build(storeOf({
        fileRecord(QStringLiteral("D:\\"), QStringLiteral("top.txt"), QStringLiteral("1B")),
        fileRecord(QStringLiteral("D:\\sub"), QStringLiteral("in.txt"), QStringLiteral("1B")),
    }));
    EXPECT_EQ(windows.node(windows.root()).path, "D:\\") << "a root with files of its own stops the descent";
    // The folder already ends in a backslash, so no second one is put before the name; for
    // "D:\sub" one is added, in the style of the path.
    EXPECT_EQ(windows.recordPath(0), "D:\\top.txt");
    EXPECT_EQ(windows.recordPath(1), "D:\\sub\\in.txt");
}

TEST(FolderTree, TakesExactSizesFromFactsThatBelongToTheList)
{
    const std::vector<ListRecord> records{
        fileRecord(QStringLiteral("/d"), QStringLiteral("a"), QStringLiteral("12KB")),
        fileRecord(QStringLiteral("/d"), QStringLiteral("b"), QStringLiteral("1.5MB")),
    };
    auto table = std::make_shared<FactsTable>();
    // Facts are matched to records by position. Both lengths agree with their texts: 12345 bytes
    // are a little over 12 KB, and 1555555 / 1024000 is about 1.52.
    table->records = {{12345, 0, std::nullopt}, {1555555, 0, std::nullopt}};
    LoadedFacts facts;
    facts.state = FactsState::Matching;
    facts.table = table;
    const FolderTree exact = FolderTree::build(storeOf(records), facts);
    EXPECT_TRUE(exact.exact());
    EXPECT_TRUE(exact.fromFacts());
    EXPECT_EQ(exact.node(exact.root()).bytes, 12345 + 1555555);

    // Facts for another number of records are not this list's: the texts count, marked approximate.
    table->records.pop_back();
    // facts shares the table, so it now holds one entry for two records. Its state still says
    // Matching; the differing count alone makes the build fall back on the texts.
    const FolderTree texts = FolderTree::build(storeOf(records), facts);
    EXPECT_FALSE(texts.fromFacts());
    EXPECT_EQ(texts.node(texts.root()).bytes, 12 * 1024 + 512 + 1536000);
    EXPECT_EQ(texts.node(texts.root()).approximate, 2u);
}

TEST(ListStatistics, GroupsByExtensionAndTopFolderAndFindsTheExtremes)
{
    const FolderTree tree = FolderTree::build(storeOf({
        fileRecord(QStringLiteral("/disc"), QStringLiteral("readme"), QStringLiteral("100B"), QStringLiteral("2001/05/06")),
        fileRecord(QStringLiteral("/disc/photos"), QStringLiteral("A.JPG"), QStringLiteral("900B"), QStringLiteral("2003/02/05")),
        fileRecord(QStringLiteral("/disc/photos/old"), QStringLiteral("b.jpg"), QStringLiteral("900B"), QStringLiteral("1999/12/31")),
        fileRecord(QStringLiteral("/disc/music"), QStringLiteral("c.mp3"), QStringLiteral("2KB"), QStringLiteral("not a date")),
        fileRecord(QStringLiteral("/disc/music"), QStringLiteral(".hidden"), QStringLiteral("1B"), QStringLiteral("2010/10/10")),
    }));
    // The last argument limits the list of largest files, checked further down, to two entries.
    const ListStatistics stats = listStatistics(tree, {}, 2);
    EXPECT_EQ(stats.files, 5u);
    EXPECT_EQ(stats.folders, 3u) << "photos, photos/old and music below /disc";
    // The 2KB text counts as 2 * 1024 + 512 = 2560, and is the one approximate size.
    EXPECT_EQ(stats.bytes, 100 + 900 + 900 + 2560 + 1);
    EXPECT_EQ(stats.approximate, 1u);
    EXPECT_EQ(stats.undated, 1u);
    // Groups come with the most bytes first: mp3 has 2560, jpg 900 + 900 = 1800, and files without
    // an extension 100 + 1 = 101.
    ASSERT_EQ(stats.byExtension.size(), 3u);
    EXPECT_EQ(stats.byExtension[0].name, "mp3");
    EXPECT_EQ(stats.byExtension[1].name, "jpg") << "extensions in any letter case count together";
    EXPECT_EQ(stats.byExtension[1].files, 2u);
    EXPECT_EQ(stats.byExtension[2].name, "") << "no extension, nor a dot only in front";
    EXPECT_EQ(stats.byExtension[2].files, 2u);
    // Each record counts for the folder directly below the root, so photos/old is added to photos.
    // By bytes that gives music 2561, photos 1800 and the root's own readme 100.
    ASSERT_EQ(stats.byTopFolder.size(), 3u);
    EXPECT_EQ(stats.byTopFolder[0].name, "/disc/music");
    EXPECT_EQ(stats.byTopFolder[1].name, "/disc/photos");
    EXPECT_EQ(stats.byTopFolder[1].files, 2u);
    EXPECT_EQ(stats.byTopFolder[2].name, "/disc") << "the root's own files";
    // Records 1 and 2 both have 900 bytes; the limit of two leaves room for one of them, and the
    // earlier wins.
    EXPECT_EQ(stats.largest, (std::vector<std::uint32_t>{3, 1})) << "ties in list order";
    // The record with the unreadable date takes no part here, so 2010/10/10 and 1999/12/31 are the
    // extremes.
    ASSERT_TRUE(stats.newest && stats.oldest);
    EXPECT_EQ(stats.newest->record, 4u);
    EXPECT_EQ(stats.oldest->record, 2u);
}

/// Checks that inside every folder its rectangles stay within its inner
/// edge, never overlap, fill it, and each take its share of the area.
void expectTiling(const FolderTree &tree, const TreemapLayout &layout, double padding)
{
    const auto &rects = layout.rects;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const TreemapRect &folder = rects[i];
        if (!folder.folder)
            continue;
        const double ix = folder.x + padding, iy = folder.y + padding;
        const double iw = folder.w - 2 * padding, ih = folder.h - 2 * padding;
        // Used as a divisor below, so a folder with children must hold more than zero bytes.
        const double bytes = double(tree.node(folder.item).bytes);
        std::vector<std::size_t> children;
        // Rectangles are stored with a folder directly before its contents, and `end` is the index
        // just past them. Jumping from end to end therefore visits direct children and skips what
        // lies inside them; for a file, `end` has to be the next index, or the walk would not move
        // on.
        for (std::size_t k = i + 1; k < folder.end; k = rects[k].end)
            children.push_back(k);
        double area = 0;
        for (const std::size_t k : children) {
            const TreemapRect &c = rects[k];
            EXPECT_GE(c.x, ix - 1e-6);
            EXPECT_GE(c.y, iy - 1e-6);
            EXPECT_LE(c.x + c.w, ix + iw + 1e-6);
            EXPECT_LE(c.y + c.h, iy + ih + 1e-6);
            EXPECT_EQ(c.depth, folder.depth + 1);
            area += c.w * c.h;
            // `item` is a node index for a folder but a record index for a file, so the lookup
            // depends on the kind.
            const double share = double(c.folder ? tree.node(c.item).bytes : tree.bytes(c.item)) / bytes;
            EXPECT_NEAR(c.w * c.h / (iw * ih), share, 1e-9);
        }
        // Holds only where no child was left out for being too small, so callers need a layout
        // large enough to show every file.
        EXPECT_NEAR(area, iw * ih, 1e-6 * iw * ih);
        for (std::size_t a = 0; a < children.size(); ++a) {
            for (std::size_t b = a + 1; b < children.size(); ++b) {
                const TreemapRect &p = rects[children[a]];
                const TreemapRect &q = rects[children[b]];
                // The overlap is negative for rectangles that lie apart and zero for ones that
                // touch. Sharing a row or a column is fine; just an overlap in both directions
                // counts as a collision.
                const double overlapW = std::min(p.x + p.w, q.x + q.w) - std::max(p.x, q.x);
                const double overlapH = std::min(p.y + p.h, q.y + q.h) - std::max(p.y, q.y);
                EXPECT_FALSE(overlapW > 1e-6 && overlapH > 1e-6) << children[a] << " and " << children[b];
            }
        }
    }
}

// Sixty files of 100 to 999 bytes, so no folder is empty and no size is rounded. /m/c and /m/c/d
// hold no files of their own, which gives folders nested directly in one another. Every third file
// is a jpg, the others are txt.
std::vector<ListRecord> nestedRecords()
{
    std::vector<ListRecord> records;
    std::mt19937 random(3);
    const QString folders[] = {QStringLiteral("/m"), QStringLiteral("/m/a"), QStringLiteral("/m/a/x"),
                               QStringLiteral("/m/b"), QStringLiteral("/m/c/d/e")};
    for (int i = 0; i < 60; ++i) {
        records.push_back(fileRecord(folders[random() % 5], QStringLiteral("f%1.%2").arg(i).arg(i % 3 ? "txt" : "jpg"),
                                     QStringLiteral("%1B").arg(100 + random() % 900)));
    }
    return records;
}

TEST(TreemapLayout, RectanglesTileTheirFolderInProportionToTheirBytes)
{
    const FolderTree tree = FolderTree::build(storeOf(nestedRecords()));
    for (const double padding : {0.0, 2.0}) {
        SCOPED_TRACE(padding);
        TreemapOptions options;
        // Sixty files hold at most 59940 bytes, so on 12 million square pixels even a file of 100
        // bytes gets about 20000 of them before padding.
        options.width = 4000;
        options.height = 3000;
        options.folderPadding = padding;
        const TreemapLayout layout = layoutTreemap(tree, tree.root(), options);
        std::size_t files = 0;
        for (const TreemapRect &r : layout.rects)
            files += r.folder ? 0 : 1;
        EXPECT_EQ(files, 60u) << "every file is large enough to show";
        EXPECT_TRUE(layout.rects.front().folder);
        // The root comes first and its range spans the whole list.
        EXPECT_EQ(layout.rects.front().end, layout.rects.size());
        expectTiling(tree, layout, padding);
    }
}

// Each file gets 400 * 400 / 16 = 10000 square pixels. Cutting the square into plain strips would
// give the right areas too, but as slivers of 25 by 400; the sides of 100 show that the layout
// keeps shapes close to squares.
TEST(TreemapLayout, EqualFilesInASquareComeOutAsSquares)
{
    std::vector<ListRecord> records;
    for (int i = 0; i < 16; ++i)
        records.push_back(fileRecord(QStringLiteral("/sq"), QStringLiteral("%1").arg(i), QStringLiteral("64B")));
    const FolderTree tree = FolderTree::build(storeOf(records));
    TreemapOptions options;
    options.width = options.height = 400;
    options.folderPadding = 0;
    const TreemapLayout layout = layoutTreemap(tree, tree.root(), options);
    ASSERT_EQ(layout.rects.size(), 17u);
    for (std::size_t i = 1; i < layout.rects.size(); ++i) {
        EXPECT_NEAR(layout.rects[i].w, 100, 1e-6);
        EXPECT_NEAR(layout.rects[i].h, 100, 1e-6);
    }
}

TEST(TreemapLayout, LeavesOutWhatIsSmallerThanAPixelAndFindsTheRectangleAtAPoint)
{
    // On 20000 square pixels for 1002000 bytes, a file of one byte would get about 0.02 of a
    // pixel, and the empty file nothing at all.
    std::vector<ListRecord> records{fileRecord(QStringLiteral("/t/big"), QStringLiteral("big.iso"), QStringLiteral("1000000B"))};
    for (int i = 0; i < 2000; ++i)
        records.push_back(fileRecord(QStringLiteral("/t/small"), QStringLiteral("s%1.txt").arg(i), QStringLiteral("1B")));
    records.push_back(fileRecord(QStringLiteral("/t/empty"), QStringLiteral("zero"), QStringLiteral("0B")));
    const FolderTree tree = FolderTree::build(storeOf(records));
    TreemapOptions options;
    options.width = 200;
    options.height = 100;
    const TreemapLayout layout = layoutTreemap(tree, tree.root(), options);
    for (const TreemapRect &r : layout.rects) {
        EXPECT_GE(r.w, 1.0);
        EXPECT_GE(r.h, 1.0);
        if (!r.folder) {
            EXPECT_EQ(tree.store().field(r.item, ListField::FileName), "big.iso");
        }
    }
    // txt is missing although 2000 files have it: the legend lists extensions that are drawn, not
    // those in the tree.
    ASSERT_EQ(layout.legend.size(), 1u);
    EXPECT_EQ(layout.legend[0].extension, "iso");

    // The innermost rectangle: the file inside its folder, the folder at its padded edge.
    const auto fileAt = treemapHit(layout, 100, 50);
    ASSERT_TRUE(fileAt);
    EXPECT_FALSE(layout.rects[*fileAt].folder);
    // Half a pixel in from the left is still the root's own border, which relies on the default
    // folderPadding being wider than that. The last point, at x = 250, is outside the 200 wide map
    // and hits nothing.
    const auto edge = treemapHit(layout, 0.5, 50);
    ASSERT_TRUE(edge);
    EXPECT_TRUE(layout.rects[*edge].folder);
    EXPECT_EQ(layout.rects[*edge].depth, 0);
    EXPECT_FALSE(treemapHit(layout, 250, 50));
}

TEST(TreemapPicture, PngIsWrittenAndReadsBackWithTheLayoutsColours)
{
    const FolderTree tree = FolderTree::build(storeOf(nestedRecords()));
    const TreemapPicture picture = treemapPicture(tree, tree.root(), 900, 500);
    ASSERT_LT(picture.legendLeft, picture.width);
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("map.png"));
    ASSERT_TRUE(writeTreemapPicture(path, tree, picture));
    QImage image;
    ASSERT_TRUE(image.load(path, "PNG"));
    EXPECT_EQ(image.width(), 900);
    EXPECT_EQ(image.height(), 500);
    std::size_t checked = 0;
    for (const TreemapRect &r : picture.layout.rects) {
        const PixelRect p = fileFill(pixelRect(r));
        // Very thin rectangles are skipped so that the sampled pixel has fill on both sides: with
        // x0 = 10 and x1 = 13 the middle is 11.
        if (r.folder || p.x1 - p.x0 < 3 || p.y1 - p.y0 < 3)
            continue;
        const QRgb pixel = image.pixel((p.x0 + p.x1) / 2, (p.y0 + p.y1) / 2);
        // QRgb carries alpha in its top byte, while the layout's colours have none, so the mask
        // leaves red, green and blue.
        EXPECT_EQ(pixel & 0xFFFFFFu, picture.layout.fileRgb(r));
        ++checked;
    }
    // Without this the loop could pass by skipping everything; more than half of the sixty files
    // must have been compared.
    EXPECT_GT(checked, 30u);
    // The folder's shade shows at its edge.
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFFu, TreemapLayout::folderRgb(0));
    // The legend: the first swatch in its colour, and ink of its text beside it.
    ASSERT_FALSE(picture.layout.legend.empty());
    EXPECT_EQ(image.pixel(picture.legendLeft + 15, 15) & 0xFFFFFFu, picture.layout.legend[0].rgb);
    // Counts purely black pixels in a band of twelve rows right of the swatch. Smoothed grey edges
    // of letters don't count, so the limit is kept low.
    int ink = 0;
    for (int x = picture.legendLeft + 28; x < picture.width; ++x) {
        for (int y = 10; y < 22; ++y)
            ink += (image.pixel(x, y) & 0xFFFFFFu) == 0 ? 1 : 0;
    }
    EXPECT_GT(ink, 20);
}

TEST(TreemapPicture, SvgIsWellFormedAndNamesEachRectangle)
{
    std::vector<ListRecord> records = nestedRecords();
    // The name holds characters that XML reserves, so it reads back unchanged only if the writer
    // escapes them.
    records.push_back(fileRecord(QStringLiteral("/m/b"), QStringLiteral("a&b<c>\"d\".txt"), QStringLiteral("1000B")));
    const FolderTree tree = FolderTree::build(storeOf(records));
    const TreemapPicture picture = treemapPicture(tree, tree.root(), 800, 400);
    TempFolder folder;
    // The ending is in capitals on purpose: the path alone tells the writer which format is
    // wanted, and letter case must not matter.
    const QString path = folder.file(QStringLiteral("map.SVG"));
    ASSERT_TRUE(writeTreemapPicture(path, tree, picture));
    QXmlStreamReader xml(test::readAll(path));
    std::size_t rects = 0;
    bool named = false;
    // atEnd() also turns true after a parse error, so a malformed file ends the loop early and is
    // caught by hasError() afterwards.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QStringLiteral("rect"))
            ++rects;
        // The title is the record's full path, two spaces and its size text, compared after the
        // reader has resolved the escapes.
        if (xml.isStartElement() && xml.name() == QStringLiteral("title"))
            named = named || xml.readElementText() == QStringLiteral("/m/b/a&b<c>\"d\".txt  1000B");
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // One rect for each layout rectangle and each legend entry, plus two that belong to neither.
    // Drawing another rect in the picture changes this sum.
    EXPECT_EQ(rects, 1 + picture.layout.rects.size() + picture.layout.legend.size() + 1);
    EXPECT_TRUE(named);
}

TEST(TreemapPicture, AFileThatCannotBeWrittenIsAFailure)
{
    const FolderTree tree = FolderTree::build(storeOf(nestedRecords()));
    const TreemapPicture picture = treemapPicture(tree, tree.root(), 100, 100);
    // The parent folder doesn't exist, so opening the file fails. The failure has to come back as
    // a Status whose reason names the full path, so that a user can tell which file was meant.
    const Status written = writeTreemapPicture(QStringLiteral("/nonexistent-folder/map.png"), tree, picture);
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.failure().reason.contains(QStringLiteral("/nonexistent-folder/map.png")));
}

} // namespace
} // namespace zorvik
