/*
 * Checks recordsWithoutPartner(), which returns the positions of the records in the first list
 * that pair with nothing in the second. A partner needs equal, non-empty CRC text and equal size
 * text, and empty files have none.
 */
#include "compare/onlyin.h"
#include "listlines.h"

#include <gtest/gtest.h>

using namespace zorvik;
using namespace zorvik::test;

// Positions are expected in list order, and a record appears once however many candidates it
// failed to match.
TEST(OnlyIn, RecordsWithoutAPartnerByTheComparisonsRule)
{
    const struct {
        const char *what;
        std::vector<ListRecord> from;
        std::vector<ListRecord> other;
        std::vector<std::uint32_t> only;
    } cases[] = {
        {"every record has its partner", {keyedRecord("A"), keyedRecord("B")}, {keyedRecord("B"), keyedRecord("A")}, {}},
        {"a record without CrcText never has one", {keyedRecord(""), keyedRecord("A"), keyedRecord("")}, {keyedRecord(""), keyedRecord("A")},
         {0, 2}},
        {"an empty file never has one", {keyedRecord("A", "0B"), keyedRecord("A"), keyedRecord("A", "0B")}, {keyedRecord("A", "0B"), keyedRecord("A")},
         {0, 2}},
        {"another size is another content", {keyedRecord("A", "1KB"), keyedRecord("A", "2KB")}, {keyedRecord("A", "2KB")}, {0}},
        {"letter case counts", {keyedRecord("ab")}, {keyedRecord("AB")}, {0}},
        {"several partners are still a partner", {keyedRecord("A")}, {keyedRecord("A"), keyedRecord("A")}, {}},
        {"against an empty list, all", {keyedRecord("A"), keyedRecord("")}, {}, {0, 1}},
        {"an empty list, none", {}, {keyedRecord("A")}, {}},
    };
    for (const auto &c : cases) {
        const auto from = RecordStore::fromRecords(c.from);
        const auto other = RecordStore::fromRecords(c.other);
        EXPECT_EQ(recordsWithoutPartner(*from, *other), c.only) << c.what;
    }

    // A list compared with itself: only the records without CrcText.
    std::vector<ListRecord> list;
    // Records 7, 57 and so on up to 457 get no CRC text, ten in all. The others share 37 keys, so
    // many have several equals.
    for (int i = 0; i < 500; ++i)
        list.push_back(keyedRecord(i % 50 == 7 ? "" : QByteArray::number(i % 37, 16).constData()));
    const auto store = RecordStore::fromRecords(list);
    std::vector<std::uint32_t> empties;
    for (std::uint32_t i = 7; i < 500; i += 50)
        empties.push_back(i);
    // A record with a CRC text finds at least itself, so only those ten remain.
    EXPECT_EQ(recordsWithoutPartner(*store, *store), empties);
}
