#include "compare/onlyin.h"
#include "listlines.h"

#include <gtest/gtest.h>

using namespace zorvik;
using namespace zorvik::test;

namespace {

ListRecord keyed(const char *crc, const char *size = "1KB")
{
    ListRecord r = numberedRecord(0);
    r.CrcText = QString::fromLatin1(crc);
    r.SizeText = QString::fromLatin1(size);
    return r;
}

} // namespace

TEST(OnlyIn, RecordsWithoutAPartnerByTheComparisonsRule)
{
    const struct {
        const char *what;
        std::vector<ListRecord> from;
        std::vector<ListRecord> other;
        std::vector<std::uint32_t> only;
    } cases[] = {
        {"every record has its partner", {keyed("A"), keyed("B")}, {keyed("B"), keyed("A")}, {}},
        {"a record without CrcText never has one", {keyed(""), keyed("A"), keyed("")}, {keyed(""), keyed("A")},
         {0, 2}},
        {"an empty file never has one", {keyed("A", "0B"), keyed("A"), keyed("A", "0B")}, {keyed("A", "0B"), keyed("A")},
         {0, 2}},
        {"another size is another content", {keyed("A", "1KB"), keyed("A", "2KB")}, {keyed("A", "2KB")}, {0}},
        {"letter case counts", {keyed("ab")}, {keyed("AB")}, {0}},
        {"several partners are still a partner", {keyed("A")}, {keyed("A"), keyed("A")}, {}},
        {"against an empty list, all", {keyed("A"), keyed("")}, {}, {0, 1}},
        {"an empty list, none", {}, {keyed("A")}, {}},
    };
    for (const auto &c : cases) {
        const auto from = RecordStore::fromRecords(c.from);
        const auto other = RecordStore::fromRecords(c.other);
        EXPECT_EQ(recordsWithoutPartner(*from, *other), c.only) << c.what;
    }

    // A list compared with itself: only the records without CrcText.
    std::vector<ListRecord> list;
    for (int i = 0; i < 500; ++i)
        list.push_back(keyed(i % 50 == 7 ? "" : QByteArray::number(i % 37, 16).constData()));
    const auto store = RecordStore::fromRecords(list);
    std::vector<std::uint32_t> empties;
    for (std::uint32_t i = 7; i < 500; i += 50)
        empties.push_back(i);
    EXPECT_EQ(recordsWithoutPartner(*store, *store), empties);
}
