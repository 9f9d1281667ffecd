/*
 * Keeps the whole decoded list in memory and moves one scanner over it, so each read goes on where
 * the last one stopped. The scanner only views the text: the text must be in place before the
 * scanner is made, and stay unchanged until the scanner is replaced.
 */
#include "listfile/listfilereader.h"

#include "listfile/listfieldscanner.h"
#include "listfile/listlayout.h"
#include "listfile/listreader.h"

namespace zorvik {

namespace {

QString toQString(std::string_view utf8)
{
    // Copies the bytes, so fields handed out outlive the text that close() frees.
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace

struct ListFileReader::Impl {
    std::string text; ///< the whole file, decoded to UTF-8
    ListFieldScanner scanner{std::string_view()};
    bool open = false;
};

ListFileReader::ListFileReader() : m_impl(std::make_unique<Impl>()) {}

ListFileReader::~ListFileReader() = default;

Status ListFileReader::open(const QString &path)
{
    // Closing first leaves the reader closed, not on the earlier list, when reading the new one
    // fails.
    close();
    Result<std::string> text = readListText(path);
    if (!text)
        return text.failure();
    m_impl->text = std::move(text).value();
    m_impl->scanner = ListFieldScanner(m_impl->text);
    m_impl->open = true;
    return {};
}

bool ListFileReader::AtEnd() const
{
    return m_impl->scanner.atEnd();
}

Result<QStringList> ListFileReader::ReadRecord(int fieldCount)
{
    if (!m_impl->open)
        return Failure{FailureNumber::Other, QStringLiteral("the list file is not open for reading")};
    // A count of 0 would come back as Whole without moving the scanner, so a loop until AtEnd()
    // could run forever.
    if (fieldCount < 1)
        return Failure{FailureNumber::InvalidArgument, QStringLiteral("a record has at least one field")};
    QStringList fields;
    fields.reserve(fieldCount);
    switch (m_impl->scanner.readRecord(fieldCount, [&](int, std::string_view field) { fields.append(toQString(field)); })) {
    case RecordEnd::Whole: break;
    case RecordEnd::DataEnded: return Failure{FailureNumber::InputPastEnd, QStringLiteral("input past end of file")};
    // Asked for three fields, a line of two gives LineEnded and a line of four CommaAfter; the
    // scanner is not moved back.
    case RecordEnd::LineEnded:
    case RecordEnd::CommaAfter:
        return Failure{FailureNumber::OtherLayout, mismatchReason(surveyLayout(m_impl->text, fieldCount))};
    }
    return fields;
}

Result<ListRecord> ListFileReader::ReadListRecord()
{
    Result<QStringList> fields = ReadRecord(listRecordFieldCount);
    if (!fields)
        return fields.failure();
    QStringList &f = fields.value();
    return ListRecord{f[0], f[1], f[2], f[3], f[4], f[5]};
}

void ListFileReader::close()
{
    m_impl->open = false;
    m_impl->scanner = ListFieldScanner(std::string_view());
    m_impl->text.clear();
    m_impl->text.shrink_to_fit();
}

} // namespace zorvik
