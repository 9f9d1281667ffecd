#include "compare/factsahead.h"
#include "listlines.h"
#include "testfiles.h"

#include <gtest/gtest.h>

using namespace zorvik;
using namespace zorvik::test;

TEST(FactsAhead, ReadBeforeTheListAndKeptOnlyWhenTheCountsAgree)
{
    TempFolder dir;
    const QString list = dir.write(QStringLiteral("l.CSV"), listLines({numberedRecord(0), numberedRecord(1)}));
    EXPECT_EQ(loadFactsAhead(list).state, FactsState::Absent);

    FactsTable table;
    const Result<ListIdentity> identity = identifyList(list);
    ASSERT_TRUE(identity) << identity.failure().reason.toStdString();
    table.list = *identity;
    table.records = {RecordFacts{10, 1, ContentHash{1, 2}}, RecordFacts{20, 2, std::nullopt}};
    ASSERT_TRUE(writeFactsBeside(list, table));

    const LoadedFacts ahead = loadFactsAhead(list);
    ASSERT_TRUE(ahead.matching()) << ahead.message.toStdString();
    EXPECT_EQ(ahead.table->records, table.records);
    EXPECT_TRUE(settleFactsAhead(ahead, list, 2).matching());
    // The list read meanwhile holds another number of records: not used, and said so.
    const LoadedFacts settled = settleFactsAhead(ahead, list, 3);
    EXPECT_EQ(settled.state, FactsState::Ignored);
    EXPECT_TRUE(settled.message.contains(QStringLiteral("l.CSV.facts"))) << settled.message.toStdString();
    EXPECT_FALSE(settled.record(0));

    // A heading that claims more records than the list can hold is held to what the list can.
    QByteArray claims = readAll(factsPathFor(list));
    ASSERT_TRUE(claims.contains("records=2 "));
    claims.replace("records=2 ", "records=99999999999 ");
    dir.write(QStringLiteral("l.CSV.facts"), claims);
    EXPECT_EQ(loadFactsAhead(list).state, FactsState::Ignored);

    // A heading that gives no count is read all the same, and refused for the reader's own reason.
    dir.write(QStringLiteral("l.CSV.facts"), "garbage\n1 2\n");
    const LoadedFacts garbage = loadFactsAhead(list);
    EXPECT_EQ(garbage.state, FactsState::Ignored);
    EXPECT_FALSE(garbage.message.isEmpty());
}
