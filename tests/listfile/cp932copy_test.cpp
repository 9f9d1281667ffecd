/*
 * Checks that copying a list's own CP932 bytes into a new list gives the same file as decoding its
 * records and encoding them again. A test hands raw list bytes to copies(), which reads them twice
 * through read(), writes each store through its own writer call and returns both files for
 * comparison. The decoded copy serves as the reference, so no expected bytes are spelled out. A
 * text outside CP932 can go in between the two halves, which makes the writer change to UTF-8 with
 * records both behind and ahead of it.
 */
#include "listfile/listfilewriter.h"
#include "listfile/listreader.h"
#include "listfile/recordstore.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace zorvik {
namespace {

/// One record of six CP932 fields as the writers write it.
std::string written(const std::string &name, const std::string &folder = "/d")
{
    return "\"HDD\",\"" + name + "\",\"1KB\",\"" + folder + "\",\"2003/02/05\",\"1A\"\r\n";
}

ListRead read(const QString &path, int fields, bool keepCp932)
{
    ListReadTuning tuning;
    tuning.keepCp932 = keepCp932;
    NoProgress none;
    return readList(path, fields, none, tuning);
}

/// The list's records written to a new list as `outFields` fields a record,
/// in two halves with `between` written between them when given (a text
/// that turns the file UTF-8): once from the decoded store, once from the
/// store of the list's own bytes.
std::array<QByteArray, 2> copies(const test::TempFolder &folder, const std::string &bytes, int fields, int outFields,
                                 const std::optional<QString> &between = std::nullopt)
{
    const QString path = folder.write(QStringLiteral("in.csv"), QByteArray::fromStdString(bytes));
    std::array<QByteArray, 2> out;
    for (const bool bytesKept : {false, true}) {
        const ListRead list = read(path, fields, bytesKept);
        // The reader must say which kind of store it built, since each kind has its own write call
        // below.
        EXPECT_EQ(list.cp932Text, bytesKept);
        const QString target = folder.file(bytesKept ? QStringLiteral("kept.csv") : QStringLiteral("decoded.csv"));
        ListFileWriter writer;
        EXPECT_TRUE(writer.open(target).ok());
        const RecordStore &store = *list.store;
        // An odd count leaves the larger part to the second half: 3 records go out as 1 and then
        // 2, and a single record as 0 and then 1.
        const std::size_t half = store.count() / 2;
        const auto write = [&](std::size_t first, std::size_t count) {
            const Status status = bytesKept ? writer.WriteCp932Records(store, first, count, outFields)
                                            : writer.WriteRecords(store, first, count, outFields);
            EXPECT_TRUE(status.ok());
        };
        write(0, half);
        if (between) {
            const std::array<std::optional<QString>, 1> text{*between};
            EXPECT_TRUE(writer.WriteRecord(text).ok());
        }
        write(half, store.count() - half);
        EXPECT_TRUE(writer.close().ok());
        out[bytesKept ? 1 : 0] = test::readAll(target);
    }
    return out;
}

TEST(Cp932Copy, WritesTheBytesTheDecodedRecordsWouldGive)
{
    const std::string plain = written("a.txt") + written("\x8e\xca\x90\x5e.jpg") + written("\xb1\xb2") // 写真, ｱｲ
                              + written("\x95\x5c\\~", "C:\\x");                                         // 表\~
    // The cut at 38 takes just the CR LF off: with the one-letter name z the record is 40 bytes
    // long.
    const struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"records as the writers write them", plain},
        {"LF line ends", "\"HDD\",\"a\",\"1KB\",\"/d\",\"e\",\"f\"\n" + plain},
        // NEC and IBM spellings that encode back to another code.
        {"other spellings", written("\x87\x90\x87\x9a") + written("\xed\x40\xfa\x5c") + plain},
        {"text behind a closing quote", "\"HDD\"xy,\"a\",\"1KB\",\"/d\",\"e\",\"f\"\r\n" + plain},
        {"blank lines between records", plain + "\r\n\r\n" + plain},
        {"a CR inside a field", written("a\rb") + plain},
        {"a comma inside a field", written("a,b") + plain},
        {"no line end after the last record", plain + written("z").substr(0, 38)},
        {"an empty field and an unquoted one", "\"\",a,\"1KB\",\"/d\",\"e\",\"f\"\r\n" + plain},
    };
    test::TempFolder folder;
    for (const auto &c : cases) {
        const auto [decoded, kept] = copies(folder, c.bytes, 6, 6);
        EXPECT_EQ(kept, decoded) << c.what;
        // Ä has no CP932 code, so the second half has to reach the file as UTF-8 even from the
        // store of raw bytes.
        const auto [decodedSwitched, keptSwitched] = copies(folder, c.bytes, 6, 6, QStringLiteral("Ä"));
        EXPECT_EQ(keptSwitched, decodedSwitched) << c.what << " (turned UTF-8 between the halves)";
        EXPECT_TRUE(keptSwitched.startsWith("\xEF\xBB\xBF")) << c.what;
    }
}

TEST(Cp932Copy, AnOldListGainsItsAbsentFieldsAsTheDecodedCopyWould)
{
    test::TempFolder folder;
    const std::string four = "\"HDD\",\"\x8e\xca\x90\x5e\",\"1KB\",\"/d\"\r\n\"HDD\",\"b\",\"2KB\",\"/e\"\r\n";
    const std::string five = "\"HDD\",\"a\",\"1KB\",\"/d\",\"2003/02/05\"\r\n\"HDD\",\"\x87\x9a\",\"2KB\",\"/e\",\"x\"\r\n";
    for (const auto &[bytes, fields] : {std::pair{four, 4}, std::pair{five, 5}}) {
        // One more field is asked for than the list holds, so four fields become five and five
        // become six, the last one absent.
        const auto [decoded, kept] = copies(folder, bytes, fields, fields + 1);
        EXPECT_EQ(kept, decoded) << fields;
        // An absent field puts nothing after its comma, so the line ends in quote, comma, CR LF
        // instead of two quotes.
        EXPECT_TRUE(kept.contains("\",\r\n")) << fields;
    }
}

TEST(Cp932Copy, ALongRunGoesOutWholeInItsOrder)
{
    // More than a block of records that need no change, then ones that do.
    std::string bytes;
    for (int i = 0; i < 30000; ++i)
        bytes += written("\x8e\xca\x90\x5e_" + std::to_string(i) + ".jpg");
    bytes += "\"HDD\",\"x\",\"1KB\",\"/d\",\"e\",\"f\"\n" + written("\x87\x90") + written("last");
    test::TempFolder folder;
    const auto [decoded, kept] = copies(folder, bytes, 6, 6);
    EXPECT_EQ(kept.size(), decoded.size());
    // The comparison sits inside EXPECT_TRUE because a failing EXPECT_EQ would print both files,
    // about 1.6 MB each.
    EXPECT_TRUE(kept == decoded);
}

} // namespace
} // namespace zorvik
