/*
 * Turns described files into a CP932 list and, on request, writes facts beside it that carry the
 * finished list's identity, so the list has to be on disk first.
 */
#include "copiesfixture.h"

#include "listfile/factsfile.h"
#include "listfile/sizetext.h"
#include "listlines.h"
#include "platform/textcodec.h"

#include <gtest/gtest.h>

namespace zorvik::test {

ListRecord recordOf(const DiscFile &file)
{
    return {QStringLiteral("DISC"), file.name, sizeText(file.size), file.folder, QStringLiteral("2020/01/02"), file.crc};
}

QString writeDisc(const TempFolder &folder, const QString &name, const std::vector<DiscFile> &files, bool withFacts)
{
    QByteArray utf8;
    for (const DiscFile &file : files)
        utf8 += listLine(recordOf(file));
    const QString path = folder.write(name, encodeCp932(QString::fromUtf8(utf8)).value());
    if (!withFacts)
        return path;
    FactsTable table;
    table.options.crc = true;
    const Result<ListIdentity> identity = identifyList(path);
    EXPECT_TRUE(identity.ok());
    table.list = *identity;
    for (const DiscFile &file : files) {
        RecordFacts facts{file.size, 1'600'000'000'000'000'000, std::nullopt};
        // Zero is a content number too and gets a hash; a negative one leaves the hash unset, but
        // its record is still added, keeping facts one per file in list order.
        if (file.content >= 0)
            facts.hash = ContentHash{0x5eed, std::uint64_t(file.content)};
        table.records.push_back(facts);
    }
    EXPECT_TRUE(writeFactsBeside(path, table).ok());
    return path;
}

} // namespace zorvik::test
