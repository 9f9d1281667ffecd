#include "listfile/listfilereader.h"

#include "listfile/listfieldscanner.h"
#include "platform/regularfile.h"
#include "platform/textcodec.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace zorvik {

namespace {

/// The whole file's bytes, read in large blocks.
Result<std::string> readWholeFile(const QString &path)
{
    RegularFile file;
    if (Status opened = file.open(path); !opened)
        return opened.failure();
    std::string bytes;
    // The size is only a hint: the file may grow or shrink while it is read.
    bytes.resize(file.size() > 0 ? std::size_t(file.size()) : std::size_t(1) << 16);
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(bytes.size() + std::max<std::size_t>(bytes.size() / 2, std::size_t(1) << 16));
        const ssize_t n = ::read(file.fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failureFromErrno(errno, QStringLiteral("read ") + path);
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    bytes.resize(done);
    return bytes;
}

QString toQString(std::string_view utf8)
{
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
    close();
    Result<std::string> bytes = readWholeFile(path);
    if (!bytes)
        return bytes.failure();
    m_impl->text = decodeListBytes(bytes.value());
    m_impl->scanner = ListFieldScanner(m_impl->text);
    m_impl->open = true;
    return {};
}

bool ListFileReader::AtEnd() const
{
    return m_impl->scanner.atEnd();
}

Status ListFileReader::ReadRecordText(int fieldCount, std::vector<std::string_view> &fields)
{
    fields.clear();
    if (!m_impl->open)
        return Failure{FailureNumber::Other, QStringLiteral("the list file is not open for reading")};
    if (fieldCount < 1)
        return Failure{FailureNumber::InvalidArgument, QStringLiteral("a record has at least one field")};
    std::string_view field;
    for (int i = 0; i < fieldCount; ++i) {
        if (!m_impl->scanner.readField(field, i == 0))
            return Failure{FailureNumber::InputPastEnd, QStringLiteral("input past end of file")};
        fields.push_back(field);
    }
    return {};
}

Result<QStringList> ListFileReader::ReadRecord(int fieldCount)
{
    std::vector<std::string_view> views;
    if (Status read = ReadRecordText(fieldCount, views); !read)
        return read.failure();
    QStringList fields;
    fields.reserve(fieldCount);
    for (const std::string_view field : views)
        fields.append(toQString(field));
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
