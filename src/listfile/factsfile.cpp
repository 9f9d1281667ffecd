#include "listfile/factsfile.h"

#include "listfile/listfiletexts.h"
#include "platform/parallel.h"
#include "listfile/hiddentemporary.h"
#include "platform/temporaryfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The text of a facts file (UTF-8, LF after every line):
//
//   zorvik-facts 1 records=N list-size=S list-hash=H folder=V file-folder=V
//       pattern=V recursive=B crc=B zip-test=B drive=V keep-extensions=B
//   SIZE MTIME_NS [HASH]
//   ...
//
// The header is one line; its keys come in that order, each once. N, S are
// decimal; H is the list's XXH3-64 as 16 hexadecimal digits; B is 0 or 1; a
// text V is UTF-8 with '%', every byte up to the space and DEL written as
// %XX. Each record line gives the exact size, the modification time in
// nanoseconds since 1970 UTC (may be negative) and, when the content was
// read, its XXH3-128 as 32 hexadecimal digits, fields split by one space.

namespace zorvik {

namespace {

constexpr std::string_view formatName = "zorvik-facts";
constexpr std::string_view formatVersion = "1";
/// A header holds the folders and the label, each at most a path long;
/// three bytes for each of their bytes at worst.
constexpr std::size_t maxHeaderLine = 64 * 1024;
/// "SIZE MTIME HASH": 19 + 1 + 20 + 1 + 32 bytes at most.
constexpr std::size_t maxRecordLine = 80;
/// The shortest record line, "0 0" and its LF.
constexpr std::size_t minRecordLine = 4;
/// The list is read in blocks of this size to tie it to its facts.
constexpr std::size_t identifyBlock = std::size_t(1) << 20;

Failure badFacts(const QString &what)
{
    return Failure{FailureNumber::OtherLayout, QStringLiteral("not a facts file: ") + what};
}

void appendEscaped(std::string &out, const QString &text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || byte == '%') {
            out.push_back('%');
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0xF]);
        } else {
            out.push_back(c);
        }
    }
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<QString> unescaped(std::string_view value)
{
    std::string bytes;
    bytes.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto byte = static_cast<unsigned char>(value[i]);
        if (byte <= 0x20 || byte == 0x7F)
            return std::nullopt;
        if (byte != '%') {
            bytes.push_back(value[i]);
            continue;
        }
        if (value.size() - i < 3)
            return std::nullopt;
        const int high = hexDigit(value[i + 1]);
        const int low = hexDigit(value[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(char(high * 16 + low));
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

/// A decimal without sign, leading zeros or '+', that fits in 64 bits.
template <typename Integer>
std::optional<Integer> decimal(std::string_view digits, bool mayBeNegative)
{
    std::string_view magnitude = digits;
    if (mayBeNegative && !magnitude.empty() && magnitude.front() == '-')
        magnitude.remove_prefix(1);
    if (magnitude.empty() || (magnitude.size() > 1 && magnitude.front() == '0') ||
        !std::all_of(magnitude.begin(), magnitude.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    if (magnitude.size() != digits.size() && magnitude == "0")
        return std::nullopt; // "-0"
    Integer value{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::optional<bool> flag(std::string_view text)
{
    if (text == "0")
        return false;
    if (text == "1")
        return true;
    return std::nullopt;
}

std::optional<std::uint64_t> hex64(std::string_view text)
{
    if (text.size() != 16)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        value = (value << 4) | std::uint64_t(digit);
    }
    return value;
}

/// Splits `text` at single spaces; an empty field (two spaces, a space at
/// either end) gives nothing, as does more than `most` fields.
bool splitFields(std::string_view text, std::vector<std::string_view> &fields, std::size_t most)
{
    fields.clear();
    std::size_t from = 0;
    while (true) {
        const std::size_t space = text.find(' ', from);
        const std::string_view field = text.substr(from, space == std::string_view::npos ? text.npos : space - from);
        if (field.empty() || fields.size() == most)
            return false;
        fields.push_back(field);
        if (space == std::string_view::npos)
            return true;
        from = space + 1;
    }
}

/// The header: its table without records, and the number of records it announces.
struct Header {
    FactsTable table;
    std::uint64_t records = 0;
};

Result<Header> parseHeaderLine(std::string_view line)
{
    static constexpr std::array<std::string_view, 12> keys = {
        "records",  "list-size", "list-hash", "folder", "file-folder", "pattern",
        "recursive", "crc",      "zip-test",  "drive",  "keep-extensions", ""};
    constexpr std::size_t keyCount = keys.size() - 1;
    std::vector<std::string_view> fields;
    if (!splitFields(line, fields, keyCount + 2) || fields.size() != keyCount + 2)
        return badFacts(QStringLiteral("the header has not the fields of version 1"));
    if (fields[0] != formatName)
        return badFacts(QStringLiteral("the first line does not name the format"));
    if (fields[1] != formatVersion)
        return badFacts(QStringLiteral("version %1 is not known").arg(QString::fromUtf8(fields[1].data(), qsizetype(std::min<std::size_t>(fields[1].size(), 20)))));
    std::array<std::string_view, keyCount> values;
    for (std::size_t i = 0; i < keyCount; ++i) {
        const std::string_view field = fields[i + 2];
        const std::size_t equals = field.find('=');
        if (equals == std::string_view::npos || field.substr(0, equals) != keys[i])
            return badFacts(QStringLiteral("the header's field %1 is not %2").arg(i + 1).arg(QString::fromLatin1(keys[i].data(), qsizetype(keys[i].size()))));
        values[i] = field.substr(equals + 1);
    }
    Header header;
    FactsOptions &o = header.table.options;
    const auto records = decimal<std::uint64_t>(values[0], false);
    const auto listSize = decimal<std::uint64_t>(values[1], false);
    const auto listHash = hex64(values[2]);
    auto folder = unescaped(values[3]);
    auto fileFolder = unescaped(values[4]);
    auto pattern = unescaped(values[5]);
    const auto recursive = flag(values[6]);
    const auto crc = flag(values[7]);
    const auto zipTest = flag(values[8]);
    auto drive = unescaped(values[9]);
    const auto keep = flag(values[10]);
    if (!records || !listSize || !listHash || !folder || !fileFolder || !pattern || !recursive || !crc ||
        !zipTest || !drive || !keep)
        return badFacts(QStringLiteral("a value in the header is malformed"));
    header.records = *records;
    header.table.list = ListIdentity{*listSize, *listHash};
    o.folder = std::move(*folder);
    o.fileFolder = std::move(*fileFolder);
    o.pattern = std::move(*pattern);
    o.recursive = *recursive;
    o.crc = *crc;
    o.zipTest = *zipTest;
    o.driveText = std::move(*drive);
    o.keepExtensions = *keep;
    return header;
}

/// The first line of `text` without its LF; nothing when there is no LF
/// within `most` bytes.
std::optional<std::string_view> firstLine(std::string_view text, std::size_t most)
{
    const std::size_t lf = text.substr(0, most + 1).find('\n');
    if (lf == std::string_view::npos)
        return std::nullopt;
    return text.substr(0, lf);
}

Result<Header> parseHeader(std::string_view text)
{
    const auto line = firstLine(text, maxHeaderLine);
    if (!line)
        return badFacts(text.size() > maxHeaderLine ? QStringLiteral("the header line is too long")
                                                    : QStringLiteral("there is no header line"));
    return parseHeaderLine(*line);
}

/// One record line, split by hand: a million of them are read with each list.
Result<RecordFacts> parseRecordLine(std::string_view line)
{
    std::array<std::string_view, 3> fields;
    std::size_t count = 0;
    std::size_t from = 0;
    while (true) {
        const std::size_t space = line.find(' ', from);
        const std::string_view field = line.substr(from, space == std::string_view::npos ? line.npos : space - from);
        if (field.empty() || count == fields.size())
            return badFacts(QStringLiteral("a record line has not two or three fields"));
        fields[count++] = field;
        if (space == std::string_view::npos)
            break;
        from = space + 1;
    }
    if (count < 2)
        return badFacts(QStringLiteral("a record line has not two or three fields"));
    RecordFacts facts;
    const auto size = decimal<std::int64_t>(fields[0], false);
    const auto modified = decimal<std::int64_t>(fields[1], true);
    if (!size || !modified)
        return badFacts(QStringLiteral("a record's size or time is malformed"));
    facts.size = *size;
    facts.modifiedNs = *modified;
    if (count == 3) {
        facts.hash = ContentHash::fromText(fields[2]);
        if (!facts.hash)
            return badFacts(QStringLiteral("a record's hash is malformed"));
    }
    return facts;
}

/// The record lines of a large facts file parsed in pieces at once, cut at
/// line ends, each piece on a thread of its own: a list of a million records
/// is compared with its facts read beside it. True only when every line is
/// sound and they are `count`; anything else is read again one line at a
/// time, which tells exactly what is wrong and where.
bool parseRecordsAtOnce(std::string_view lines, std::size_t count, std::vector<RecordFacts> &records)
{
    constexpr std::size_t pieceBytes = std::size_t(4) << 20;
    if (lines.size() < 2 * pieceBytes)
        return false;
    const unsigned pieces = unsigned(std::min<std::size_t>(workerCount(), lines.size() / pieceBytes));
    if (pieces < 2)
        return false;
    std::vector<std::size_t> cuts(pieces + 1, lines.size());
    cuts[0] = 0;
    for (unsigned p = 1; p < pieces; ++p) {
        const std::size_t lf = lines.find('\n', std::max(cuts[p - 1], p * (lines.size() / pieces)));
        cuts[p] = lf == std::string_view::npos ? lines.size() : lf + 1;
    }
    std::vector<std::vector<RecordFacts>> parsed(pieces);
    std::vector<char> sound(pieces, 0);
    forkJoin(pieces, [&](unsigned p) {
        std::string_view rest = lines.substr(cuts[p], cuts[p + 1] - cuts[p]);
        std::vector<RecordFacts> &out = parsed[p];
        out.reserve(rest.size() / 50 + 1);
        while (!rest.empty()) {
            const auto line = firstLine(rest, maxRecordLine);
            if (!line)
                return;
            Result<RecordFacts> record = parseRecordLine(*line);
            if (!record)
                return;
            out.push_back(*record);
            rest.remove_prefix(line->size() + 1);
        }
        sound[p] = 1;
    });
    std::size_t total = 0;
    for (unsigned p = 0; p < pieces; ++p) {
        if (!sound[p])
            return false;
        total += parsed[p].size();
    }
    if (total != count)
        return false;
    records.reserve(count);
    for (const std::vector<RecordFacts> &piece : parsed)
        records.insert(records.end(), piece.begin(), piece.end());
    return true;
}

QByteArray encodedName(const QString &path) { return QFile::encodeName(path); }

Status writeAll(int fd, const char *data, std::size_t length, const QString &path)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failureFromErrno(errno, QStringLiteral("write ") + path);
        }
        data += n;
        length -= std::size_t(n);
    }
    return {};
}

/// The whole of a facts file that is small enough for `recordCount`
/// records; nothing when there is none, a failure when it cannot be read
/// or is too large to be one.
Result<std::optional<std::string>> readFactsFile(const QString &path, std::size_t recordCount)
{
    const QByteArray name = encodedName(path);
    // Non-blocking, so a FIFO put under the name cannot hang the open.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::optional<std::string>();
        return failureFromErrno(errno, QStringLiteral("open ") + path);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return badFacts(QStringLiteral("it is no regular file"));
    }
    const std::uint64_t most = std::uint64_t(maxHeaderLine) + 1 + std::uint64_t(recordCount) * (maxRecordLine + 1);
    if (std::uint64_t(st.st_size) > most) {
        ::close(fd);
        return badFacts(QStringLiteral("it is larger than facts for %1 records can be").arg(recordCount));
    }
    std::string text(std::size_t(st.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return failureFromErrno(error, QStringLiteral("read ") + path);
        }
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    ::close(fd);
    text.resize(done);
    return std::optional<std::string>(std::move(text));
}

} // namespace

QString factsPathFor(const QString &listPath) { return listPath + QStringLiteral(".facts"); }

Result<ListIdentity> identifyList(const QString &listPath)
{
    const QByteArray name = encodedName(listPath);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return failureFromErrno(errno, QStringLiteral("open ") + listPath);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Failure{FailureNumber::Other, QStringLiteral("%1 is no regular file").arg(listPath)};
    }
    BytesHasher64 hasher;
    std::vector<char> block(identifyBlock);
    ListIdentity identity;
    while (true) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return failureFromErrno(error, QStringLiteral("read ") + listPath);
        }
        if (n == 0)
            break;
        hasher.add(block.data(), std::size_t(n));
        identity.size += std::uint64_t(n);
    }
    ::close(fd);
    identity.hash64 = hasher.digest();
    return identity;
}

QByteArray factsText(const FactsTable &table)
{
    std::string out;
    out.reserve(256 + table.records.size() * 56);
    const FactsOptions &o = table.options;
    const auto bit = [](bool b) { return b ? "1" : "0"; };
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(table.list.hash64));
    out += formatName;
    out += ' ';
    out += formatVersion;
    out += " records=" + std::to_string(table.records.size());
    out += " list-size=" + std::to_string(table.list.size);
    out += " list-hash=";
    out += hash;
    out += " folder=";
    appendEscaped(out, o.folder);
    out += " file-folder=";
    appendEscaped(out, o.fileFolder);
    out += " pattern=";
    appendEscaped(out, o.pattern);
    out += " recursive=";
    out += bit(o.recursive);
    out += " crc=";
    out += bit(o.crc);
    out += " zip-test=";
    out += bit(o.zipTest);
    out += " drive=";
    appendEscaped(out, o.driveText);
    out += " keep-extensions=";
    out += bit(o.keepExtensions);
    out += '\n';
    // By hand, not printf: a write-out of a million files writes a million lines.
    static constexpr char hexDigits[] = "0123456789abcdef";
    const auto appendHex = [](char *at, std::uint64_t value) {
        for (int i = 15; i >= 0; --i, value >>= 4)
            at[i] = hexDigits[value & 0xF];
    };
    constexpr int decimalRoom = 24; // an int64 in decimal, its sign, and room to spare
    char line[2 * decimalRoom + 48];
    for (const RecordFacts &r : table.records) {
        char *end = std::to_chars(line, line + decimalRoom, r.size).ptr;
        *end++ = ' ';
        end = std::to_chars(end, end + decimalRoom, r.modifiedNs).ptr;
        if (r.hash) {
            *end++ = ' ';
            appendHex(end, r.hash->high);
            appendHex(end + 16, r.hash->low);
            end += 32;
        }
        *end++ = '\n';
        out.append(line, std::size_t(end - line));
    }
    return QByteArray(out.data(), qsizetype(out.size()));
}

Result<FactsTable> parseFacts(std::string_view text, std::size_t maxRecords)
{
    Result<Header> header = parseHeader(text);
    if (!header)
        return header.failure();
    const std::uint64_t count = header->records;
    if (count > maxRecords)
        return badFacts(QStringLiteral("it announces %1 records, more than %2").arg(count).arg(maxRecords));
    std::string_view rest = text.substr(text.find('\n') + 1);
    // Room only for as many records as the text can hold, whatever the header says.
    if (count > rest.size() / minRecordLine)
        return badFacts(QStringLiteral("it announces %1 records but is too short for them").arg(count));
    FactsTable table = std::move(header).value().table;
    if (parseRecordsAtOnce(rest, std::size_t(count), table.records))
        return table;
    table.records.clear();
    table.records.reserve(std::size_t(count));
    while (!rest.empty()) {
        const auto line = firstLine(rest, maxRecordLine);
        if (!line)
            return badFacts(rest.size() > maxRecordLine ? QStringLiteral("a record line is too long")
                                                        : QStringLiteral("the last line has no line end"));
        if (table.records.size() == count)
            return badFacts(QStringLiteral("it holds more records than its header's %1").arg(count));
        Result<RecordFacts> record = parseRecordLine(*line);
        if (!record) {
            Failure failure = record.failure();
            failure.reason += QStringLiteral(" (line %1)").arg(table.records.size() + 2);
            return failure;
        }
        table.records.push_back(*record);
        rest.remove_prefix(line->size() + 1);
    }
    if (table.records.size() != count)
        return badFacts(QStringLiteral("it holds %1 records, not its header's %2").arg(table.records.size()).arg(count));
    return table;
}

Status writeFactsBeside(const QString &listPath, const FactsTable &table)
{
    const QString path = factsPathFor(listPath);
    const QByteArray target = encodedName(path);
    if (target.isEmpty() || listPath.isEmpty())
        return Failure{FailureNumber::FileNotFound, QStringLiteral("no file name given")};
    // The name is the program's own: a link found under it is replaced
    // itself, never written through.
    struct stat st {};
    std::optional<struct stat> replaced;
    if (::lstat(target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return failureFromErrno(EISDIR, QStringLiteral("open ") + path);
        if (S_ISREG(st.st_mode))
            replaced = st;
    } else if (errno != ENOENT) {
        return failureFromErrno(errno, QStringLiteral("open ") + path);
    }
    const QByteArray text = factsText(table);
    QByteArray temporary;
    int fd = -1;
    int slot = -1;
    {
        const TemporaryFileCreation creation;
        if (!creation.ok())
            return failureFromErrno(EINTR, QStringLiteral("open ") + path);
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporary = temporaryNameFor(target);
            fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (fd >= 0 || errno != EEXIST)
                break;
        }
        if (fd < 0)
            return failureFromErrno(errno, QStringLiteral("open ") + path);
        slot = registerTemporaryFile(temporary.constData());
    }
    if (replaced) {
        if (::geteuid() == 0)
            (void)::fchown(fd, replaced->st_uid, replaced->st_gid);
        (void)::fchmod(fd, replaced->st_mode & 0777);
    }
    Status status = writeAll(fd, text.constData(), std::size_t(text.size()), path);
    // Synced before the rename: a power cut must not leave the name on a file whose blocks never reached the disk.
    if (status && ::fsync(fd) != 0)
        status = failureFromErrno(errno, QStringLiteral("write ") + path);
    if (::close(fd) != 0 && status)
        status = failureFromErrno(errno, QStringLiteral("close ") + path);
    if (status && ::rename(temporary.constData(), target.constData()) != 0)
        status = failureFromErrno(errno, QStringLiteral("rename to ") + path);
    if (!status)
        ::unlink(temporary.constData());
    unregisterTemporaryFile(slot);
    if (status)
        syncFolderOf(target);
    return status;
}

Status removeFactsBeside(const QString &listPath)
{
    const QString path = factsPathFor(listPath);
    if (::unlink(encodedName(path).constData()) != 0 && errno != ENOENT)
        return failureFromErrno(errno, QStringLiteral("remove ") + path);
    return {};
}

LoadedFacts loadFactsBeside(const QString &listPath, std::size_t recordCount)
{
    const QString path = factsPathFor(listPath);
    const QString shown = QFileInfo(path).fileName();
    LoadedFacts loaded;
    const auto ignored = [&](QString message) {
        loaded.state = FactsState::Ignored;
        loaded.message = std::move(message);
        return loaded;
    };
    Result<std::optional<std::string>> text = readFactsFile(path, recordCount);
    if (!text)
        return ignored(factsUnreadableMessage(shown, text.failure().reason));
    if (!text->has_value())
        return loaded;
    const std::string_view bytes = **text;
    Result<Header> header = parseHeader(bytes);
    if (!header)
        return ignored(factsUnreadableMessage(shown, header.failure().reason));
    Result<ListIdentity> identity = identifyList(listPath);
    if (!identity)
        return ignored(factsUnreadableMessage(shown, identity.failure().reason));
    if (!(*identity == header->table.list))
        return ignored(factsForAnotherListMessage(shown));
    if (header->records != recordCount)
        return ignored(factsRecordCountMessage(shown, header->records, recordCount));
    Result<FactsTable> table = parseFacts(bytes, recordCount);
    if (!table)
        return ignored(factsUnreadableMessage(shown, table.failure().reason));
    loaded.state = FactsState::Matching;
    loaded.table = std::make_shared<const FactsTable>(std::move(table).value());
    return loaded;
}

} // namespace zorvik
