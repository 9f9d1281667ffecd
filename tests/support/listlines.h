#pragma once

#include "listfile/listrecord.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace zorvik::test {

/// One list line as our writers make it (CR LF at its end), in UTF-8.
QByteArray listLine(const ListRecord &record);
/// The lines of several records, in order.
QByteArray listLines(const std::vector<ListRecord> &records);
/// A record whose fields tell its index: name `file<i>.txt` unless given.
ListRecord numberedRecord(int index, const QString &name = {}, const QString &folder = QStringLiteral("/data"));
/// Lines of records 0..count-1 (CP932, which plain ASCII is).
QByteArray numberedList(int count);
/// Record 0 (numberedRecord) with the given content key: CrcText and SizeText.
ListRecord keyedRecord(const char *crc, const char *size = "1KB");
/// A record of the given content key; its name tells its place ("x.txt" unless given).
ListRecord keyedNamed(const QString &crc, const QString &size = QStringLiteral("1KB"), const QString &name = {});

} // namespace zorvik::test
