#include "cli/printer.h"

#include "cli/cliparse.h"
#include "cli/clitexts.h"
#include "listfile/listrecord.h"
#include "platform/parallel.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace zorvik::cli {

namespace {

/// The bytes a field cannot hold as they are, each with the letter of its escape.
constexpr std::array<char, 256> escapeLetters = [] {
    std::array<char, 256> letters{};
    letters[std::size_t('\\')] = '\\';
    letters[std::size_t('\t')] = 't';
    letters[std::size_t('\n')] = 'n';
    letters[std::size_t('\r')] = 'r';
    return letters;
}();

/// Writes the field escaped at `o`, which has room for twice its bytes; gives its end.
char *escapeInto(char *o, std::string_view field)
{
    const char *p = field.data();
    const char *const end = p + field.size();
    while (p < end) {
        const char *run = p;
        while (p < end && escapeLetters[std::uint8_t(*p)] == 0)
            ++p;
        std::memcpy(o, run, std::size_t(p - run));
        o += p - run;
        if (p == end)
            break;
        *o++ = '\\';
        *o++ = escapeLetters[std::uint8_t(*p++)];
    }
    return o;
}

/// The record's fields escaped and tab-separated, written straight into `line`.
void appendFields(std::string &line, std::span<const std::string_view> fields)
{
    std::size_t room = fields.size();
    for (const std::string_view field : fields)
        room += 2 * field.size();
    const std::size_t at = line.size();
    line.resize(at + room);
    char *o = line.data() + at;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (f > 0)
            *o++ = '\t';
        o = escapeInto(o, fields[f]);
    }
    line.resize(std::size_t(o - line.data()));
}

} // namespace

void Printer::appendEscaped(std::string &line, std::string_view field)
{
    const std::size_t at = line.size();
    line.resize(at + 2 * field.size());
    line.resize(std::size_t(escapeInto(line.data() + at, field) - line.data()));
}

void Printer::appendEscaped(std::string &line, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    appendEscaped(line, std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

void Printer::appendRecordFields(std::string &line, const RecordStore &store, std::size_t record)
{
    std::array<std::string_view, listRecordFieldCount> fields;
    store.fields(record, fields);
    appendFields(line, fields);
}

void Printer::appendPairLine(std::string &line, const RecordStore &base, const RecordStore &compared,
                             const ListPair &pair, std::size_t number)
{
    char digits[24];
    line.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
    const std::array<std::string_view, 6> cells = {
        base.field(pair.base, ListField::FileName),         base.field(pair.base, ListField::Folder),
        compared.field(pair.compared, ListField::FileName), compared.field(pair.compared, ListField::Folder),
        base.field(pair.base, ListField::DateText),         base.field(pair.base, ListField::CrcText)};
    for (const std::string_view cell : cells) {
        line += '\t';
        appendEscaped(line, cell);
    }
    line += '\n';
}

template <typename AppendLine>
void Printer::linesInBlocks(std::size_t count, const AppendLine &appendLine)
{
    constexpr std::size_t block = 16 * 1024;
    const unsigned workers = workerCount(count, lightItemsPerWorker);
    WorkerPool pool(workers);
    std::vector<std::string> lines(workers);
    for (std::size_t wave = 0; wave < count; wave += block * workers) {
        const std::size_t size = std::min(count - wave, block * workers);
        forEachPiece(pool, size, workers, [&](unsigned piece, std::size_t from, std::size_t to) {
            std::string &out = lines[piece];
            out.clear();
            for (std::size_t i = from; i < to; ++i)
                appendLine(out, wave + i);
        });
        for (const std::string &out : lines)
            write(out);
    }
}

void Printer::recordLines(const RecordStore &store, std::span<const std::uint32_t> records)
{
    linesInBlocks(records.size(), [&](std::string &out, std::size_t i) {
        appendRecordFields(out, store, records[i]);
        out += '\n';
    });
}

void Printer::allRecordLines(const RecordStore &store)
{
    linesInBlocks(store.count(), [&](std::string &out, std::size_t i) {
        appendRecordFields(out, store, i);
        out += '\n';
    });
}

void Printer::pairLines(const RecordStore &base, const RecordStore &compared, std::span<const ListPair> pairs)
{
    linesInBlocks(pairs.size(), [&](std::string &out, std::size_t i) {
        appendPairLine(out, base, compared, pairs[i], i + 1);
    });
}

void Printer::keepFailure()
{
    int expected = 0;
    m_failure.compare_exchange_strong(expected, errno != 0 ? errno : EIO);
}

void Printer::write(std::string_view bytes)
{
    if (bytes.empty() || m_failure.load() != 0)
        return;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
        keepFailure();
}

void Printer::line(const QString &text)
{
    QByteArray bytes = QFile::encodeName(text);
    bytes += '\n';
    write(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

void Printer::error(const QString &text)
{
    const QByteArray bytes = QFile::encodeName(text) + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

void Printer::errorBytes(std::string_view bytes)
{
    std::string line(bytes);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void Printer::progressLine(const QString &text)
{
    const QByteArray bytes = "\r\033[K" + QFile::encodeName(text);
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void Printer::endProgressLine()
{
    std::fputs("\r\033[K", stderr);
}

void Printer::flush()
{
    if (m_failure.load() != 0)
        return;
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        keepFailure();
}

int Printer::finish(int status)
{
    flush();
    const int failure = m_failure.load();
    if (failure == 0)
        return status;
    // With SIGPIPE ignored a closed pipe comes here; it stays as quiet as the signal would have been.
    if (failure != EPIPE)
        error(cli_text::writeError(QString::fromLocal8Bit(std::strerror(failure))));
    return ExitFailed;
}

Printer &printer()
{
    static Printer one;
    return one;
}

void printOut(const QString &text)
{
    printer().line(text);
}

void printError(const QString &text)
{
    printer().error(text);
}

void writeOut(std::string_view bytes)
{
    printer().write(bytes);
}

void appendEscaped(std::string &line, std::string_view field)
{
    Printer::appendEscaped(line, field);
}

void appendRecordFields(std::string &line, const RecordStore &store, std::size_t record)
{
    Printer::appendRecordFields(line, store, record);
}

} // namespace zorvik::cli
