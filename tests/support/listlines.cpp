/*
 * Makes list records and the quoted, comma-separated lines that hold them, as input for tests.
 * Records start in numberedRecord, and the keyed makers overwrite its CRC and size texts; listLine
 * turns a record into bytes, and numberedList and listLines join such lines.
 */
#include "listlines.h"

namespace zorvik::test {

QByteArray listLine(const ListRecord &r)
{
    QByteArray line;
    const QString *fields[] = {&r.DriveLabel, &r.FileName, &r.SizeText, &r.Folder, &r.DateText, &r.CrcText};
    for (int i = 0; i < 6; ++i) {
        if (i)
            line += ',';
        line += '"' + fields[i]->toUtf8() + '"';
    }
    return line + "\r\n";
}

ListRecord numberedRecord(int index, const QString &name, const QString &folder)
{
    // Sizes repeat every 1000 records and CRC texts every 65536: index 70000 gives "0KB" and 4464,
    // which is "1170". Only a null name is replaced; an empty one that is not null stays.
    return {QStringLiteral("HDD"),
            name.isNull() ? QStringLiteral("file%1.txt").arg(index) : name,
            QStringLiteral("%1KB").arg(index % 1000),
            folder,
            QStringLiteral("2003/02/05"),
            QString::number(index % 65536, 16).toUpper()};
}

QByteArray numberedList(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += listLine(numberedRecord(i));
    return out;
}


QByteArray listLines(const std::vector<ListRecord> &records)
{
    QByteArray out;
    for (const ListRecord &r : records)
        out += listLine(r);
    return out;
}

ListRecord keyedRecord(const char *crc, const char *size)
{
    ListRecord r = numberedRecord(0);
    r.CrcText = QString::fromLatin1(crc);
    r.SizeText = QString::fromLatin1(size);
    return r;
}

ListRecord keyedNamed(const QString &crc, const QString &size, const QString &name)
{
    ListRecord r = numberedRecord(0, name.isNull() ? QStringLiteral("x.txt") : name);
    r.CrcText = crc;
    r.SizeText = size;
    return r;
}

} // namespace zorvik::test
