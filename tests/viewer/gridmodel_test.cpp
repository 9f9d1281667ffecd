/*
 * Drives GridModel directly, with no window, and reads back cell texts, colours, alignment,
 * tooltips and sort state. A small store of named records is written into a fresh grid, the grid
 * is sorted, resized, cleared or written again, and one column is read back to show which row now
 * stands where. Rows count from 0 and the heading is reached through headingRow, while the number
 * shown in column 0 counts from 1. Because that number belongs to the row and is not worked out
 * from its place on screen, many tests use it to follow a row through a sort.
 */
#include "viewer/gridmodel.h"
#include "viewerfixtures.h"

#include <gtest/gtest.h>

using namespace zorvik;
using namespace zorvik::test;

namespace {

// Record i is numberedRecord(i, names[i]), so rows differ in more than their name: index 0 has the
// size text 0KB and index 1 has 1KB. Tests use this to see whether the other cells moved along
// with a name.
std::shared_ptr<const RecordStore> storeOfNames(const QStringList &names)
{
    std::vector<ListRecord> records;
    for (int i = 0; i < names.size(); ++i)
        records.push_back(numberedRecord(i, names[i]));
    return RecordStore::fromRecords(records);
}

// Writes one grid row for each record of the store, in store order. The count comes from the same
// store, so no row can point past its end.
void showLoaded(GridModel &grid, const std::shared_ptr<const RecordStore> &store)
{
    grid.writeRows(RowWriting::listRows(store, true), GridModel::consecutiveRows(store->count()));
}

// Reads a column from top to bottom as the grid now orders it, leaving out the heading because the
// loop starts at row 0.
QStringList column(const GridModel &grid, int c)
{
    QStringList out;
    for (int r = 0; r < grid.rows(); ++r)
        out << grid.text(r, c);
    return out;
}

} // namespace

TEST(GridModel, StartsWithTheHeadingRowAndNineEmptyRows)
{
    GridModel grid;
    EXPECT_EQ(grid.rows(), 9);
    EXPECT_EQ(grid.rowCount(), 9);
    EXPECT_EQ(grid.columnCount(), 7);
    // QString compares a null and an empty text as equal, so this accepts either for a cell nobody
    // has written.
    EXPECT_EQ(grid.text(5, 2), QString());
    EXPECT_EQ(grid.background(5, 2), QColor(Qt::white));
    EXPECT_EQ(grid.columnWidthTwips(2), 5200);
}

TEST(GridModel, LoadedRowsAreNumberedAndEveryEvenRowStriped)
{
    GridModel grid;
    showLoaded(grid, storeOfNames({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")}));
    ASSERT_EQ(grid.rows(), 3);
    EXPECT_EQ(column(grid, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column(grid, 2), (QStringList{"a.txt", "b.txt", "c.txt"}));
    // The stripe goes by the row's place: index 1, numbered 2, is coloured, and indexes 0 and 2
    // stay white. All seven columns are checked so that no cell is left out of a stripe.
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(grid.background(0, c), QColor(Qt::white)) << c;
        EXPECT_EQ(grid.background(1, c), stripeColour()) << c;
        EXPECT_EQ(grid.background(2, c), QColor(Qt::white)) << c;
    }
    // Pins the colour itself, since the loop above compares only with stripeColour() and would
    // pass with any value it returned.
    EXPECT_EQ(stripeColour(), QColor(0xDB, 0xF0, 0xE0));
    EXPECT_EQ(grid.rowHeightTwips(1), 350);
    // Columns 1, 2, 4, 5, 6 are set left; 0 and 3 keep the general alignment.
    EXPECT_EQ(grid.alignment(0, 1), CellAlignment::Left);
    // General alignment is settled cell by cell from the text: "1" reads as a number and goes to
    // the right, while the letters in "0KB" make it a text and keep it left.
    EXPECT_EQ(grid.alignment(0, 3), CellAlignment::General);
    EXPECT_EQ(grid.displayAlignment(0, 0), Qt::AlignRight | Qt::AlignVCenter); // a number
    EXPECT_EQ(grid.displayAlignment(0, 3), Qt::AlignLeft | Qt::AlignVCenter);  // "0KB" is text
}

TEST(GridModel, ThousandthRowIsNumberedWithoutSeparator)
{
    GridModel grid;
    // A thousand copies of one record are enough, because the number shown comes from the row and
    // not from the record.
    std::vector<ListRecord> records(1000, numberedRecord(0));
    showLoaded(grid, RecordStore::fromRecords(records));
    EXPECT_EQ(grid.text(999, 0), QStringLiteral("1000"));
}

TEST(GridModel, RowsOfSomeRecordsShowThemInTheirOrderNumberedFromOne)
{
    // The record numbers are out of order and have gaps, so a mix-up of place and record would
    // show: record 4 gets number 1, record 0 gets 2 and record 7 gets 3.
    const std::vector<std::uint32_t> records = {4, 0, 7};
    const std::vector<GridRow> rows = GridModel::recordRows(records);
    ASSERT_EQ(rows.size(), records.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].number, k + 1);
        EXPECT_EQ(rows[k].first, records[k]);
        // A row of a single list uses only its first record; the second stays at the blank marker.
        EXPECT_EQ(rows[k].second, GridRow::blank);
    }
}

TEST(GridModel, SortsWithTheGenericComparisonMovingWholeRows)
{
    // Numbers and texts are mixed in one column. Ascending, the numbers come first by value (2.5,
    // 9, 10, where plain text order would put 10 before 9), then the empty text, then the names
    // with capitals before small letters. In the expected numbers, 2.5 carries 7 because it was
    // the seventh name.
    const QStringList names{"b.txt", "10", "a.txt", "9", "B.txt", "", "2.5"};
    struct Case {
        Qt::SortOrder order;
        QStringList names;
        QStringList numbers;
    } cases[] = {
        {Qt::AscendingOrder, {"2.5", "9", "10", "", "B.txt", "a.txt", "b.txt"}, {"7", "4", "2", "6", "5", "3", "1"}},
        {Qt::DescendingOrder, {"b.txt", "a.txt", "B.txt", "", "10", "9", "2.5"}, {"1", "3", "5", "6", "2", "4", "7"}},
    };
    for (const Case &c : cases) {
        // Each case starts from a newly loaded grid, so the second order does not build on the
        // result of the first.
        GridModel grid;
        showLoaded(grid, storeOfNames(names));
        grid.sortRows(2, c.order);
        EXPECT_EQ(column(grid, 2), c.names);
        EXPECT_EQ(column(grid, 0), c.numbers) << "the numbers move with their rows, not renumbered";
        // The stripes stay on every second row on screen, whichever rows moved there.
        for (int r = 0; r < grid.rows(); ++r)
            EXPECT_EQ(grid.background(r, 3), r % 2 ? stripeColour() : QColor(Qt::white)) << r;
        // Number 2 belongs to the record at index 1, whose size text is 1KB. Finding 1KB beside it
        // wherever the sort put it shows that the cells of a row stay together.
        const int placeOfTwo = int(column(grid, 0).indexOf(QStringLiteral("2")));
        EXPECT_EQ(grid.text(placeOfTwo, 3), QStringLiteral("1KB"));
    }
}

TEST(GridModel, SortingTwiceReversesRowsOfDifferentKeysAndMovesWrittenCells)
{
    GridModel grid;
    showLoaded(grid, storeOfNames({"c.txt", "a.txt", "b.txt"}));
    // This text exists only in the grid; the store still says c.txt. Both sorts below must order
    // and show the written text, and the row keeps its number 1 at either end.
    grid.setText(0, 2, QStringLiteral("z.txt")); // the first row renamed from c.txt
    grid.sortRows(2, Qt::AscendingOrder);
    EXPECT_EQ(column(grid, 2), (QStringList{"a.txt", "b.txt", "z.txt"}));
    grid.sortRows(2, Qt::DescendingOrder);
    EXPECT_EQ(column(grid, 2), (QStringList{"z.txt", "b.txt", "a.txt"}));
    EXPECT_EQ(column(grid, 0), (QStringList{"1", "3", "2"}));
}

TEST(GridModel, ClearKeepsRowsAndColumnsAndDropsTextAndFormatting)
{
    GridModel grid;
    grid.setLayout(listLayout());
    showLoaded(grid, storeOfNames({"a.txt", "b.txt"}));
    // Clearing blanks the cells but leaves the row count, so two rows remain and can still be
    // asked for. The heading set by the layout loses its text as well.
    grid.clear();
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.text(headingRow, 0), QString());
    EXPECT_EQ(grid.text(1, 2), QString());
    EXPECT_EQ(grid.background(1, 2), QColor(Qt::white));
    EXPECT_EQ(grid.background(0, 1), QColor(Qt::white));
    // A loaded row has column 1 set left, so General here shows that the alignment was dropped
    // together with the text.
    EXPECT_EQ(grid.alignment(0, 1), CellAlignment::General);
    EXPECT_EQ(grid.columnWidthTwips(2), 5200);
}

TEST(GridModel, RowCountGrowsWithBlankRowsAndShrinksFromTheEnd)
{
    GridModel grid;
    showLoaded(grid, storeOfNames({"a.txt", "b.txt", "c.txt"}));
    // Written into the row that is about to be cut off. When the grid grows again to four rows,
    // neither this text nor c.txt may come back at index 2.
    grid.setText(2, 2, QStringLiteral("written"));
    grid.setRows(2);
    EXPECT_EQ(column(grid, 2), (QStringList{"a.txt", "b.txt"}));
    grid.setRows(4);
    EXPECT_EQ(column(grid, 2), (QStringList{"a.txt", "b.txt", "", ""}));
    // With four rows and seven columns the last valid cell is (3, 6). Row 4 is one past the end
    // and is refused, and currentRow() reports the place that was accepted.
    EXPECT_FALSE(grid.setCurrentCell(4, 0));
    EXPECT_TRUE(grid.setCurrentCell(3, 6));
    EXPECT_EQ(grid.currentRow(), 3);
}

TEST(GridModel, NumbersReadByTheGenericRule)
{
    // Surrounding spaces, a sign, a leading point and an exponent are allowed, while a unit, a hex
    // digit or a second point makes the whole text no number. "inf" and "nan" need their own cases
    // because common conversions accept them, and a NaN key compares false with everything, which
    // would leave a sort without a consistent order.
    const struct {
        const char *text;
        bool number;
    } cases[] = {{"12", true}, {" 1.5 ", true}, {"-3", true}, {".5", true}, {"1e3", true}, {"", false},
                 {"12KB", false}, {"1A2B", false}, {"inf", false}, {"nan", false}, {"1.2.3", false}};
    for (const auto &c : cases)
        EXPECT_EQ(readsAsNumber(c.text), c.number) << c.text;
}

namespace {

// Varies just the fields the sort cases need; folder and CrcText are the same in every record, so
// they cannot influence a result.
ListRecord sized(const QString &name, const QString &size, const QString &date, const QString &drive = QStringLiteral("HDD"))
{
    return {drive, name, size, QStringLiteral("/data"), date, QStringLiteral("1")};
}

} // namespace

TEST(GridModel, EachColumnSortsByItsKindStablyBothWays)
{
    // The one-letter names follow file order, so an expected list shows directly whether rows with
    // equal keys kept their order. Record e has neither a size nor a valid date (month 13), and f
    // has a date followed by an hour.
    const std::vector<ListRecord> records{
        sized("a", "1.5MB", "2003/2/5"),  sized("b", "512B", "2003/02/10", "CD"), sized("c", "2GB", "1999/12/31"),
        sized("d", "1000KB", "2003/02/05", "CD"), sized("e", "?", "2003/13/01"), sized("f", "12KB", "2004/1/1 1"),
    };
    const struct {
        int column;
        Qt::SortOrder order;
        QStringList names;
    } cases[] = {
        // 1000KB and 1.5MB: 1,024,000 and 1,536,000 bytes; a text that is no size follows every size.
        {3, Qt::AscendingOrder, {"b", "f", "d", "a", "c", "e"}},
        {3, Qt::DescendingOrder, {"e", "c", "a", "d", "f", "b"}},
        // 2003/2/5 and 2003/02/05 are one day: they keep their order both ways.
        {5, Qt::AscendingOrder, {"c", "a", "d", "b", "f", "e"}},
        {5, Qt::DescendingOrder, {"e", "f", "b", "a", "d", "c"}},
        {1, Qt::AscendingOrder, {"b", "d", "a", "c", "e", "f"}},
        {1, Qt::DescendingOrder, {"a", "c", "e", "f", "b", "d"}},
        {0, Qt::DescendingOrder, {"f", "e", "d", "c", "b", "a"}},
    };
    for (const auto &c : cases) {
        GridModel grid;
        showLoaded(grid, RecordStore::fromRecords(records));
        grid.sortRows(c.column, c.order);
        EXPECT_EQ(column(grid, 2), c.names) << c.column << " " << int(c.order);
        EXPECT_EQ(grid.sortedColumn(), c.column);
        EXPECT_EQ(grid.sortedOrder(), c.order);
    }
}

TEST(GridModel, AHeadingSortsAscendingThenDescendingUntilRowsAreWrittenAgain)
{
    GridModel grid;
    // Kept in a variable because the same store is written twice; the second writing must forget
    // the sort even though the records have not changed.
    const auto store = storeOfNames({"b", "a"});
    showLoaded(grid, store);
    EXPECT_EQ(grid.sortedColumn(), -1);
    // nextSortOrder only answers what a click on the heading should do; the order changes when
    // sortRows is called. So the answer for column 2 turns to descending only after the ascending
    // sort.
    EXPECT_EQ(grid.nextSortOrder(2), Qt::AscendingOrder);
    grid.sortRows(2, Qt::AscendingOrder);
    EXPECT_EQ(grid.nextSortOrder(2), Qt::DescendingOrder);
    EXPECT_EQ(grid.nextSortOrder(3), Qt::AscendingOrder) << "another column starts ascending";
    grid.sortRows(2, Qt::DescendingOrder);
    EXPECT_EQ(grid.nextSortOrder(2), Qt::AscendingOrder);
    grid.sortRows(2, Qt::AscendingOrder);
    showLoaded(grid, store);
    EXPECT_EQ(grid.sortedColumn(), -1);
    EXPECT_EQ(grid.nextSortOrder(2), Qt::AscendingOrder);
    grid.sortRows(2, Qt::AscendingOrder);
    // Clearing forgets the sorted column just as writing rows does, otherwise the next click would
    // continue an order that no longer describes the rows.
    grid.clear();
    EXPECT_EQ(grid.sortedColumn(), -1);
}

TEST(GridModel, FoundRowsShowTheListThenTheHitsFieldsAndNameTheirRecord)
{
    // Each entry has the list's path, the name to show, a store with the hits alone and the hits'
    // record numbers in their list. Store index and record number differ on purpose: y.jpg is
    // index 1 in its store but record 9 in disc2.csv.
    auto lists = std::make_shared<FoundLists>();
    lists->push_back({QStringLiteral("/lists/disc2.csv"), "disc2.csv", storeOfNames({"x.jpg", "y.jpg"}), {4, 9}});
    lists->push_back({QStringLiteral("/lists/disc1.csv"), "disc1.csv", storeOfNames({"z.jpg"}), {0}});
    GridModel grid;
    grid.writeRows(RowWriting::foundRows(lists), GridModel::foundRows(*lists));
    ASSERT_EQ(grid.rows(), 3);
    EXPECT_EQ(column(grid, 0), (QStringList{"disc2.csv", "disc2.csv", "disc1.csv"}));
    EXPECT_EQ(column(grid, 2), (QStringList{"x.jpg", "y.jpg", "z.jpg"}));
    EXPECT_EQ(grid.text(1, 3), QStringLiteral("1KB"));
    // Only column 0 gives the full path as a tooltip, since the cell itself shows just the file
    // name.
    EXPECT_EQ(grid.data(grid.index(2, 0), Qt::ToolTipRole).toString(), QStringLiteral("/lists/disc1.csv"));
    EXPECT_FALSE(grid.data(grid.index(2, 2), Qt::ToolTipRole).isValid());
    EXPECT_EQ(grid.background(1, 2), QColor(Qt::white)) << "no stripes, as a search writes";

    // disc1.csv moves to the top, and the two hits of disc2.csv tie and keep their order. Row 2 is
    // therefore y.jpg, and foundHit must answer with its record 9 and not with the row's place.
    grid.sortRows(0, Qt::AscendingOrder);
    EXPECT_EQ(column(grid, 2), (QStringList{"z.jpg", "x.jpg", "y.jpg"}));
    const std::optional<FoundHit> hit = grid.foundHit(2);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->path, QStringLiteral("/lists/disc2.csv"));
    EXPECT_EQ(hit->record, 9u);
    // Only rows 0 to 2 exist, so row 3 has no hit, and neither has the heading.
    EXPECT_FALSE(grid.foundHit(3));
    EXPECT_FALSE(grid.foundHit(headingRow));

    QStringList cells;
    for (int c = 0; c < grid.columns(); ++c)
        cells << grid.text(0, c);
    EXPECT_EQ(cells.join(QLatin1Char('\t')), QStringLiteral("disc1.csv\tHDD\tz.jpg\t0KB\t/data\t2003/02/05\t0"));

    showLoaded(grid, storeOfNames({"a"}));
    EXPECT_FALSE(grid.foundHit(0)) << "a loaded list's rows are no find's";
}
