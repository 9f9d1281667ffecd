/*
 * Checks findPairs(), which joins the records of two lists by CRC and size text and returns the
 * pairs as positions. Fixed cases state the rules, and a plain nested scan serves as the yardstick
 * on random lists. Later tests add the facts, exact sizes and hashes, which can drop a pair that
 * the texts allow or mark it as certain. The row limit is tested with and without them.
 */
#include "compare/pairing.h"
#include "listfile/sizetext.h"
#include "listlines.h"

#include <gtest/gtest.h>

#include <random>

using namespace zorvik;
using namespace zorvik::test;

namespace {

std::shared_ptr<const RecordStore> storeOf(const std::vector<ListRecord> &records)
{
    return RecordStore::fromRecords(records);
}

/// The rows of the nested scan over every base and every compared record,
/// with the content rule: equal, non-empty CrcText and equal SizeText, and
/// no empty file.
std::vector<ListPair> nestedScan(const RecordStore &base, const RecordStore &compared)
{
    // Slow but simple: it compares every record with every other and uses no index. The loops give
    // base order first and compared order within it, so the result can be compared row by row.
    std::vector<ListPair> pairs;
    for (std::size_t i = 0; i < base.count(); ++i)
        for (std::size_t j = 0; j < compared.count(); ++j)
            if (!base.field(i, ListField::CrcText).empty() && base.field(i, ListField::SizeText) != "0B"
                && base.field(i, ListField::CrcText) == compared.field(j, ListField::CrcText)
                && base.field(i, ListField::SizeText) == compared.field(j, ListField::SizeText))
                pairs.push_back({std::uint32_t(i), std::uint32_t(j)});
    return pairs;
}

} // namespace

TEST(Pairing, RowsComeInBaseOrderThenComparedOrder)
{
    const QString A = QStringLiteral("A1B2"), B = QStringLiteral("C3D4");
    const QString big = QStringLiteral("2KB");
    const QString empty = sizeText(0);
    // Ties the two sources of the empty size text together. If they differed, the cases below
    // would use a text that the pairing does not recognise as empty.
    ASSERT_EQ(empty.toStdString(), emptyFileSizeText) << "the size text the write-out gives an empty file";
    const struct {
        const char *what;
        std::vector<ListRecord> base;
        std::vector<ListRecord> compared;
        std::vector<ListPair> pairs;
    } cases[] = {
        {"one base record, many compared", {keyedNamed(A)}, {keyedNamed(A), keyedNamed(B), keyedNamed(A)}, {{0, 0}, {0, 2}}},
        {"many base records, one compared", {keyedNamed(A), keyedNamed(B), keyedNamed(A)}, {keyedNamed(B), keyedNamed(A)},
         {{0, 1}, {1, 0}, {2, 1}}},
        {"letter case counts", {keyedNamed(QStringLiteral("ab12"))}, {keyedNamed(QStringLiteral("AB12"))}, {}},
        {"empty CrcText never pairs", {keyedNamed({}), keyedNamed({}), keyedNamed(A)}, {keyedNamed({}), keyedNamed(A)}, {{2, 1}}},
        // Every empty file has the same CRC: it says nothing about what it was.
        {"empty files never pair", {keyedNamed(A, empty), keyedNamed(A), keyedNamed(A, empty)}, {keyedNamed(A, empty), keyedNamed(A)},
         {{1, 1}}},
        {"a size that only ends as an empty file's pairs", {keyedNamed(A, QStringLiteral("10B"))},
         {keyedNamed(A, QStringLiteral("10B"))}, {{0, 0}}},
        {"differing sizes never pair", {keyedNamed(A), keyedNamed(A, big)}, {keyedNamed(A, big), keyedNamed(A, QStringLiteral("1kb"))},
         {{1, 0}}},
        {"no CrcText in common", {keyedNamed(A)}, {keyedNamed(B)}, {}},
        {"an empty base list", {}, {keyedNamed(A)}, {}},
        {"an empty compared list", {keyedNamed(A)}, {}, {}},
    };
    for (const auto &c : cases) {
        const Pairing p = findPairs(*storeOf(c.base), *storeOf(c.compared));
        EXPECT_EQ(p.pairs, c.pairs) << c.what;
        EXPECT_EQ(p.total, c.pairs.size()) << c.what;
        EXPECT_FALSE(p.tooMany) << c.what;
    }
}

TEST(Pairing, AListComparedWithItselfPairsEachRecordWithItselfAndItsEquals)
{
    const auto store = storeOf({keyedNamed(QStringLiteral("A")), keyedNamed(QStringLiteral("B")), keyedNamed(QStringLiteral("A")),
                                keyedNamed({})});
    // A stands at 0 and 2 and gives 2 × 2 = 4 rows, B gives one, and the record without CRC text
    // gives none, not even with itself.
    EXPECT_EQ(findPairs(*store, *store).pairs, (std::vector<ListPair>{{0, 0}, {0, 2}, {1, 1}, {2, 0}, {2, 2}}));
}

TEST(Pairing, GivesTheNestedScansRowsOnRandomLists)
{
    // The fixed seed gives the same lists on each run, so a failing round number can be
    // reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        // Few keys, so most records meet several partners; some without CRC.
        auto list = [&](int n) {
            std::vector<ListRecord> records;
            for (int i = 0; i < n; ++i) {
                // k = 0 leaves the CRC text empty; the rest give the keys "0" to "5", for example
                // 1 and 7 both give "1". A size of 3 becomes an empty file, and 0 gives "0KB",
                // which is not the empty size text.
                const auto k = unsigned(random() % 12);
                const auto size = unsigned(random() % 4);
                records.push_back(keyedNamed(k == 0 ? QString() : QString::number(k % 6, 16).toUpper(),
                                        size == 3 ? sizeText(0) : QStringLiteral("%1KB").arg(size)));
            }
            return storeOf(records);
        };
        // Lengths run from 0 to 199, so an empty list can occur too.
        const auto base = list(int(random() % 200));
        const auto compared = list(int(random() % 200));
        EXPECT_EQ(findPairs(*base, *compared).pairs, nestedScan(*base, *compared)) << round;
    }
}

// 3 × 2 records make 6 pairs. A limit of 6 is still met, while with 5 the total is counted in full
// but no row is returned, not even the first five.
TEST(Pairing, AResultPastTheLimitIsCountedButNotMade)
{
    const auto base = storeOf({keyedNamed(QStringLiteral("A")), keyedNamed(QStringLiteral("A")), keyedNamed(QStringLiteral("A"))});
    const auto compared = storeOf({keyedNamed(QStringLiteral("A")), keyedNamed(QStringLiteral("A"))});
    EXPECT_FALSE(findPairs(*base, *compared, 6).tooMany);
    const Pairing over = findPairs(*base, *compared, 5);
    EXPECT_TRUE(over.tooMany);
    EXPECT_EQ(over.total, 6u);
    EXPECT_TRUE(over.pairs.empty());
}

namespace {

// The second half of the hash is the complement of the first, so different numbers give hashes
// that differ in both halves. Without a number the record has an exact size but no hash.
RecordFacts factsOfSize(std::int64_t size, std::optional<std::uint64_t> hash = std::nullopt)
{
    RecordFacts f;
    f.size = size;
    if (hash)
        f.hash = ContentHash{*hash, ~*hash};
    return f;
}

} // namespace

// A hash on both sides decides together with the exact size. With a hash missing, differing exact
// sizes still rule a pair out, but equal ones leave it unconfirmed.
TEST(Pairing, FactsKeepApartWhatTheTextsPairAndSayHowSureEachPairIs)
{
    // Every case's records have the same CRC and size texts, so the texts alone pair them all.
    const QString A = QStringLiteral("A1B2");
    using C = PairCertainty;
    const struct {
        const char *what;
        std::vector<RecordFacts> base;     ///< empty: no facts
        std::vector<RecordFacts> compared; ///< empty: no facts
        std::vector<ListPair> pairs;
    } cases[] = {
        {"no facts at all", {}, {}, {{0, 0, C::Unconfirmed}}},
        {"facts on one side only", {factsOfSize(1000, 7)}, {}, {{0, 0, C::Unconfirmed}}},
        {"equal hashes and sizes", {factsOfSize(1000, 7)}, {factsOfSize(1000, 7)}, {{0, 0, C::SameByHash}}},
        {"a CRC-16 that agrees by chance", {factsOfSize(1000, 7)}, {factsOfSize(1000, 8)}, {}},
        {"equal hashes, exact sizes that differ", {factsOfSize(1000, 7)}, {factsOfSize(1001, 7)}, {}},
        {"exact sizes that differ, no hashes", {factsOfSize(1000)}, {factsOfSize(1010)}, {}},
        {"one hash, equal exact sizes", {factsOfSize(1000, 7)}, {factsOfSize(1000)}, {{0, 0, C::Unconfirmed}}},
        {"of two compared records only the one with the same hash",
         {factsOfSize(1000, 7)},
         {factsOfSize(1000, 9), factsOfSize(1000, 7), factsOfSize(1000)},
         {{0, 1, C::SameByHash}, {0, 2, C::Unconfirmed}}},
    };
    for (const auto &c : cases) {
        // A side without facts still needs one record, hence the minimum of 1. Where facts are
        // given, there is one entry for each record, in the same order.
        const auto base = storeOf(std::vector<ListRecord>(std::max<std::size_t>(1, c.base.size()), keyedNamed(A)));
        const auto compared = storeOf(std::vector<ListRecord>(std::max<std::size_t>(1, c.compared.size()), keyedNamed(A)));
        const Pairing found = findPairs(*base, PairingIndex(*compared), maxPairRows, c.base, c.compared);
        EXPECT_EQ(found.pairs, c.pairs) << c.what;
        EXPECT_EQ(found.total, c.pairs.size()) << c.what;
    }
}

TEST(Pairing, TheLimitCountsOnlyThePairsTheFactsLeave)
{
    // 100 × 100 records of one text key: 10,000 pairs by texts, none by their hashes.
    const auto store = storeOf(std::vector<ListRecord>(100, keyedNamed(QStringLiteral("BEEF"))));
    // The base hashes use 0 to 99 and the compared ones 1000 to 1099, so none agree until one
    // entry is copied across.
    std::vector<RecordFacts> base, compared;
    for (std::uint64_t k = 0; k < 100; ++k) {
        base.push_back(factsOfSize(900, k));
        compared.push_back(factsOfSize(900, k + 1000));
    }
    compared[42] = base[7];
    // The limit of 1 is far below the 10,000 pairs the texts suggest. Only the pair 7 with 42 is
    // left by the facts, so the limit is not passed.
    const Pairing found = findPairs(*store, PairingIndex(*store), 1, base, compared);
    EXPECT_FALSE(found.tooMany);
    EXPECT_EQ(found.pairs, (std::vector<ListPair>{{7, 42, PairCertainty::SameByHash}}));
    const PairCounts n = countPairs(found.pairs);
    EXPECT_EQ(n[PairCertainty::SameByHash], 1u);
    EXPECT_EQ(n[PairCertainty::Unconfirmed], 0u);
}
