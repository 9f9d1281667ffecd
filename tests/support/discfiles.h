/*
 * Builds a small disc of real files and the list records that match it, for tests that need a list
 * and its files to agree. Disc writes the files and sets their times when constructed. Its
 * records() asks recordOf to read size, date and, if wanted, CRC from the files anew at each call,
 * so records taken before and after a change to a file can differ.
 */
#pragma once

#include "listfile/listrecord.h"
#include "listfile/sizetext.h"
#include "platform/crc16.h"
#include "platform/fileinfo.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

namespace zorvik::test {

/// The record a write-out would write for one file now.
inline ListRecord recordOf(const QString &folder, const QString &name, bool withCrc)
{
    const QString path = joinPath(folder, name);
    const Result<FileFacts> facts = fileFacts(path);
    EXPECT_TRUE(facts.ok()) << path.toStdString();
    ListRecord r{QStringLiteral("HDD"), name, sizeText(facts->length), folder, facts->dateText, {}};
    if (withCrc)
        r.CrcText = crcText(CrcOfFile(path).value());
    return r;
}

/// A disc of four files in two folders, and its list.
struct Disc {
    TempFolder temp;
    QString top;
    QString sub;

    Disc()
    {
        temp.write(QStringLiteral("disc/a.txt"), "alpha");
        temp.write(QStringLiteral("disc/b.txt"), "bravo");
        temp.write(QStringLiteral("disc/sub/c.txt"), "charlie");
        temp.write(QStringLiteral("disc/sub/d.txt"), "delta");
        top = temp.file(QStringLiteral("disc"));
        sub = temp.file(QStringLiteral("disc/sub"));
        // The times are set after the writes, since writing a file renews its modification time.
        for (const char *name : {"disc/a.txt", "disc/b.txt", "disc/sub/c.txt", "disc/sub/d.txt"})
            temp.touch(QLatin1String(name), 1044403200); // 2003-02-05
    }
    std::vector<ListRecord> records(bool withCrc) const
    {
        return {recordOf(top, QStringLiteral("a.txt"), withCrc), recordOf(top, QStringLiteral("b.txt"), withCrc),
                recordOf(sub, QStringLiteral("c.txt"), withCrc), recordOf(sub, QStringLiteral("d.txt"), withCrc)};
    }
};

} // namespace zorvik::test
