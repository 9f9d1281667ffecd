/*
 * Checks how list columns are ordered, from reading size and date texts as numbers to the row
 * orders built on them. Many expectations go through sortedTexts, which asks sortedOrder for row
 * indices and turns them back into texts, so that they read like the sorted column. Where equal
 * keys must keep their places, the indices themselves are compared. The last test goes through
 * sortRecords and a RecordStore, where the field decides the kind of comparison and a vector of
 * indices is reordered in place.
 */
#include "search/sortkeys.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

using namespace zorvik;

namespace {

/// The texts in the order sortedOrder puts them.
std::vector<std::string> sortedTexts(const std::vector<std::string> &texts, SortKind kind,
                                     Qt::SortOrder order = Qt::AscendingOrder)
{
    // placed[k] is the source row that belongs at position k, not the new position of row k. The
    // views the lambda gives point into `texts`.
    const std::vector<std::uint32_t> placed =
        sortedOrder(texts.size(), kind, [&](std::size_t i) { return std::string_view(texts[i]); }, order);
    std::vector<std::string> out;
    for (const std::uint32_t row : placed)
        out.push_back(texts[row]);
    return out;
}

using Texts = std::vector<std::string>;

} // namespace

TEST(SortKeys, SizeTextsStandForTheirBytes)
{
    struct Case {
        const char *text;
        std::optional<double> bytes;
    };
    // The step from B to KB is 1024, but the steps to MB and GB are 1000 each: "1000KB" and
    // "1.0MB" are both 1000 * 1024 = 1024000 bytes. A text needs a plain number directly followed
    // by an upper case unit.
    const Case cases[] = {
        {"0B", 0},
        {"512B", 512},
        {"1024B", 1024},
        {"1KB", 1024},
        {"999KB", 999 * 1024.0},
        {"1000KB", 1024000},
        {"1.0MB", 1024000},
        {"1.5MB", 1.5 * 1024000},
        {"1000.0MB", 1024000000},
        {"2.1GB", 2.1 * 1024000000},
        {"", std::nullopt},
        {"KB", std::nullopt},
        {"12", std::nullopt},
        {"1.5 MB", std::nullopt},
        {"-1KB", std::nullopt},
        {"1.5kb", std::nullopt},
        {"1..5MB", std::nullopt},
    };
    // Optionals are compared, so a refused text (nullopt) stays distinct from "0B", which is a
    // size of 0.
    for (const Case &c : cases)
        EXPECT_EQ(sizeTextBytes(c.text), c.bytes) << c.text;
}

TEST(SortKeys, DateTextsNameTheirDay)
{
    struct Case {
        const char *text;
        std::optional<std::uint32_t> day;
    };
    // The day is year * 10000 + month * 100 + day, here 20030000 + 200 + 5 = 20030205. Number
    // order is thus calendar order, with or without leading zeros.
    const Case cases[] = {
        {"2003/02/05", 20030205},
        {"2003/2/5", 20030205},
        {"2003/2/5 1", 20030205}, // the date and time cut at ten characters
        {"1999/12/31", 19991231},
        {"", std::nullopt},
        {"2003-02-05", std::nullopt},
        {"03/02/05", std::nullopt},
        {"2003/13/01", std::nullopt},
        {"2003/02/00", std::nullopt},
        {"2003/02/051", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dateTextDay(c.text), c.day) << c.text;
}

TEST(SortKeys, SizesSortByBytesAcrossUnits)
{
    EXPECT_EQ(sortedTexts({"2.1GB", "12KB", "1.5MB", "512B", "999KB", "1000.0MB", "0B", "1KB", "1023B"}, SortKind::Size),
              (Texts{"0B", "512B", "1023B", "1KB", "12KB", "999KB", "1.5MB", "1000.0MB", "2.1GB"}));
    // Texts that are no size follow every size, in code order; equal bytes keep their order.
    EXPECT_EQ(sortedTexts({"junk", "1.0MB", "", "1000KB", "5B"}, SortKind::Size),
              (Texts{"5B", "1.0MB", "1000KB", "", "junk"}));
    // Descending is not the ascending result read backwards: the texts that are no size come first
    // and in reverse, yet "1.0MB" still precedes "1000KB", as both are 1024000 bytes.
    EXPECT_EQ(sortedTexts({"junk", "1.0MB", "", "1000KB", "5B"}, SortKind::Size, Qt::DescendingOrder),
              (Texts{"junk", "", "1.0MB", "1000KB", "5B"}));
}

TEST(SortKeys, DatesSortAsDates)
{
    // As plain text "2003/10/01" would come before "2003/9/30", since '1' is below '9'; as days,
    // 20030930 is below 20031001.
    EXPECT_EQ(sortedTexts({"2003/10/01", "2003/9/30", "1999/12/31", "2003/02/05", "bad"}, SortKind::Date),
              (Texts{"1999/12/31", "2003/02/05", "2003/9/30", "2003/10/01", "bad"}));
    EXPECT_EQ(sortedTexts({"2003/10/01", "2003/9/30", "1999/12/31"}, SortKind::Date, Qt::DescendingOrder),
              (Texts{"2003/10/01", "2003/9/30", "1999/12/31"}));
}

TEST(SortKeys, GenericTextsPutNumbersFirstByValueThenTextsInCodeOrder)
{
    EXPECT_EQ(sortedTexts({"b.txt", "10", "a.txt", "9", "2.5", "B.txt", "", "写真.jpg", "-1", "abcdefghijk", "abcdefghij"},
                          SortKind::Generic),
              (Texts{"-1", "2.5", "9", "10", "", "B.txt", "a.txt", "abcdefghij", "abcdefghijk", "b.txt", "写真.jpg"}));
    EXPECT_LT(compareGridTexts("9", "10"), 0);
    EXPECT_LT(compareGridTexts("10", "a"), 0);
    EXPECT_GT(compareGridTexts("b", "a"), 0);
    // Equal by value though the texts differ, so a result of 0 does not mean identical texts.
    EXPECT_EQ(compareGridTexts("1.0", "1"), 0);
    EXPECT_LT(compareGridTexts("Z", "a"), 0);
    EXPECT_LT(compareGridTexts("z", "é"), 0);
}

TEST(SortKeys, LongSharedPrefixesStillCompareByTheirRest)
{
    // Every text shares "/home/user/archive/folder", which the packed prefix skips.
    const Texts folders = {"/home/user/archive/folder3", "/home/user/archive/folder12", "/home/user/archive/folder",
                           "/home/user/archive/folder12345678901", "/home/user/archive/folder12345678900"};
    // The endings compare as text, not as numbers, so "12" comes before "3". The folder that is
    // itself the shared prefix has nothing left and comes first.
    EXPECT_EQ(sortedTexts(folders, SortKind::Generic),
              (Texts{"/home/user/archive/folder", "/home/user/archive/folder12",
                     "/home/user/archive/folder12345678900", "/home/user/archive/folder12345678901",
                     "/home/user/archive/folder3"}));
}

// The texts with zero bytes are built with explicit lengths, because a std::string made from the
// literal alone would stop at the first zero byte and all three would be "a".
TEST(SortKeys, TextsThatAgreeInTheirPackedBytesCompareByTheRest)
{
    // Sixteen equal bytes behind no shared prefix ("b" differs), then the rest decides.
    EXPECT_EQ(sortedTexts({"0123456789abcdef_2", "b", "0123456789abcdef_10", "0123456789abcdef", "0123456789abcdef_1"},
                          SortKind::Generic),
              (Texts{"0123456789abcdef", "0123456789abcdef_1", "0123456789abcdef_10", "0123456789abcdef_2", "b"}));
    // A zero byte pads the packed bytes too: length alone tells these apart.
    EXPECT_EQ(sortedTexts({std::string("a\0", 2), "a", std::string("a\0\0", 3)}, SortKind::Generic),
              (Texts{"a", std::string("a\0", 2), std::string("a\0\0", 3)}));
}

TEST(SortKeys, EqualKeysKeepTheirOrderBothWays)
{
    // Rows tagged by a suffix the key does not see: the sort goes by the size only.
    const Texts sizes = {"1KB", "5B", "1024B", "5B", "1KB"};
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        // Indices are compared here because rows 0 and 4 hold the same text, so a swap of the two
        // would not show in the texts.
        const std::vector<std::uint32_t> placed =
            sortedOrder(sizes.size(), SortKind::Size, [&](std::size_t i) { return std::string_view(sizes[i]); }, order);
        // Rows 1 and 3 are 5 bytes, rows 0, 2 and 4 are 1024. The direction swaps the two groups,
        // while the indices inside each group still rise.
        const std::vector<std::uint32_t> expected =
            order == Qt::AscendingOrder ? std::vector<std::uint32_t>{1, 3, 0, 2, 4} : std::vector<std::uint32_t>{0, 2, 4, 1, 3};
        EXPECT_EQ(placed, expected) << (order == Qt::AscendingOrder ? "ascending" : "descending");
    }
}

TEST(SortKeys, RowNumbersSortAsNumbersWithBlankRowsAfter)
{
    const std::vector<std::uint32_t> numbers = {3, noNumber, 10, 1, 2};
    EXPECT_EQ(sortedOrderByNumber(numbers, Qt::AscendingOrder), (std::vector<std::uint32_t>{3, 4, 0, 2, 1}));
    // Descending moves the row without a number (row 1) to the front, ahead of 10 in row 2.
    EXPECT_EQ(sortedOrderByNumber(numbers, Qt::DescendingOrder), (std::vector<std::uint32_t>{1, 2, 0, 4, 3}));
}

TEST(SortKeys, SortRecordsUsesEachFieldsKind)
{
    const std::vector<ListRecord> records = {
        {"HDD", "b.txt", "2.1GB", "/x", "2003/10/01", "A"},
        {"CD", "10", "512B", "/y", "2003/9/30", "1F"},
        {"HDD", "a.txt", "1.5MB", "/x", "1999/12/31", "9"},
        {"RAM", "9", "12KB", "/w", "2003/9/30", ""},
    };
    const auto store = RecordStore::fromRecords(records);
    auto sorted = [&](ListField field, Qt::SortOrder order) {
        std::vector<std::uint32_t> rows(store->count());
        // Each call starts again from 0, 1, 2, 3, so ties fall in row order and no result depends
        // on an earlier sort.
        std::iota(rows.begin(), rows.end(), 0u);
        sortRecords(*store, field, rows, order);
        return rows;
    };
    using V = std::vector<std::uint32_t>;
    EXPECT_EQ(sorted(ListField::SizeText, Qt::AscendingOrder), (V{1, 3, 2, 0}));
    EXPECT_EQ(sorted(ListField::SizeText, Qt::DescendingOrder), (V{0, 2, 3, 1}));
    EXPECT_EQ(sorted(ListField::DateText, Qt::AscendingOrder), (V{2, 1, 3, 0}));
    // Rows 1 and 3 share 2003/9/30 and stay in that order in both directions.
    EXPECT_EQ(sorted(ListField::DateText, Qt::DescendingOrder), (V{0, 1, 3, 2}));
    EXPECT_EQ(sorted(ListField::FileName, Qt::AscendingOrder), (V{3, 1, 2, 0}));
    EXPECT_EQ(sorted(ListField::DriveLabel, Qt::AscendingOrder), (V{1, 0, 2, 3}));
    // CRC texts are not read as hexadecimal: "9" leads as the one decimal number, then "", "1F"
    // and "A" follow in code order. By hexadecimal value "A" would come before "1F".
    EXPECT_EQ(sorted(ListField::CrcText, Qt::AscendingOrder), (V{2, 3, 1, 0}));

    // A subset, as after a search: only its indices move.
    std::vector<std::uint32_t> some = {0, 3};
    sortRecords(*store, ListField::SizeText, some, Qt::AscendingOrder);
    EXPECT_EQ(some, (V{3, 0}));
}
