/*
 * Turns records and pairs into escaped, tab-separated lines for standard output, and sends
 * messages to standard error. Long outputs go in waves: worker threads fill one buffer each, then
 * the calling thread writes the buffers in order. Bytes for standard output pass through write(),
 * which shares m_failure with flush() and finish(): the first error number kept there silences
 * later writes and turns the exit status into ExitFailed. finish() therefore has to come after
 * everything a command prints.
 */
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
#include <memory>

namespace zorvik::cli {

namespace {

/// The bytes a field cannot hold as they are, each with the letter of its escape.
constexpr std::array<char, 256> escapeLetters = [] {
    // Zero means the byte is copied as it is. Bytes from 0x80 up stay zero, so UTF-8 sequences
    // pass through whole; look-ups must cast to an unsigned byte first, or such a byte could give
    // a wrong index.
    std::array<char, 256> letters{};
    letters[std::size_t('\\')] = '\\';
    letters[std::size_t('\t')] = 't';
    letters[std::size_t('\n')] = 'n';
    letters[std::size_t('\r')] = 'r';
    return letters;
}();

/// True when the eight bytes hold a backslash, tab, line feed or CR.
bool holdsEscaped(std::uint64_t w)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    // XOR with a repeated character turns each matching byte into zero, and this test then finds a
    // zero byte. For a tab, 0x09 ^ 0x09 = 0, and 0 - 1 leaves the high bit set; for 'A', 0x41 ^
    // 0x09 = 0x48 gives 0x47 & 0xB7 = 0x07, whose high bit is clear. A borrow can also mark a byte
    // above a real zero, so the result tells whether there is a match, not where.
    const auto zeroByte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    return (zeroByte(w ^ (ones * '\\')) | zeroByte(w ^ (ones * '\t')) | zeroByte(w ^ (ones * '\n'))
            | zeroByte(w ^ (ones * '\r'))) != 0;
}

/// Writes the field escaped at `o`, which has room for twice its bytes; gives its end.
char *escapeInto(char *o, std::string_view field)
{
    const char *p = field.data();
    const char *const end = p + field.size();
    // Eight bytes at a time while none needs an escape.
    while (end - p >= 8) {
        std::uint64_t w;
        // memcpy reads the eight bytes without asking for an aligned address, which a field inside
        // a larger text need not have.
        std::memcpy(&w, p, 8);
        if (holdsEscaped(w))
            break;
        std::memcpy(o, &w, 8);
        o += 8;
        p += 8;
    }
    // Takes over at the first block with an escape and for the last bytes under eight, and goes on
    // to the field's end. It copies runs of plain bytes and writes two bytes for an escaped one:
    // a, tab, b becomes the four bytes a, backslash, t, b.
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
    // One byte a field covers the tabs between them, and twice the text covers a field made of
    // escapes alone. For "ab" and "c" the room is 2 + 4 + 2 = 8 bytes; 4 are used and the last
    // resize cuts the rest off.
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
    // Grows for the worst case, then shrinks to what was written. `field` must not point into
    // `line`, since the resize may move the line's bytes.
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
    // Room enough for any 64-bit number, which has at most 20 digits, so to_chars cannot run out
    // of space and its error code is not looked at.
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
    // Last, so that scripts cutting the earlier columns keep working.
    line += '\t';
    line += cli_text::certaintyWord(pair.certainty);
    line += '\n';
}

// `appendLine` is called from several threads at once, so it may change nothing but the string it
// is given. Its index counts over the whole output, not within a piece. At most one wave of lines
// is held in memory, however large `count` is.
template <typename AppendLine>
void Printer::linesInBlocks(std::size_t count, const AppendLine &appendLine)
{
    constexpr std::size_t block = 16 * 1024;
    const unsigned workers = workerCount(count, lightItemsPerWorker);
    WorkerPool pool(workers);
    std::vector<std::string> lines(workers);
    for (std::size_t wave = 0; wave < count; wave += block * workers) {
        // With 2 workers a full wave is 32768 lines; for 40000 lines the second wave has the
        // remaining 7232.
        const std::size_t size = std::min(count - wave, block * workers);
        forEachPiece(pool, size, workers, [&](unsigned piece, std::size_t from, std::size_t to) {
            std::string &out = lines[piece];
            // Without this the lines of the wave before would be printed again.
            out.clear();
            for (std::size_t i = from; i < to; ++i)
                appendLine(out, wave + i);
        });
        // Written in piece order after the wave is made, which keeps the lines in the order of
        // their indexes.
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

namespace {

/// The record's six fields found straight in the list text where they are
/// all quoted and split by `","`, as every writer writes them (the reading
/// rules then give just the texts between the quotes); false for any other
/// record, which the store's own reading then cuts.
bool quotedFields(std::string_view text, std::size_t start, std::span<std::string_view, listRecordFieldCount> out)
{
    // Walks from quote to quote. In "a","b" the first closing quote is at offset 2, the comma at
    // 3, and the next field starts at 4. A false return may leave `out` partly filled, so the
    // caller has to fill it anew.
    const char *base = text.data();
    const char *end = base + text.size();
    const char *p = base + start;
    for (std::size_t f = 0; f < out.size(); ++f) {
        if (p >= end || *p != '"')
            return false;
        const char *close = static_cast<const char *>(std::memchr(p + 1, '"', std::size_t(end - p - 1)));
        if (!close)
            return false;
        out[f] = std::string_view(p + 1, std::size_t(close - p - 1));
        if (f + 1 == out.size())
            return true;
        // Three bytes must be left: this quote, the comma and the next field's opening quote. A
        // doubled quote inside a field before the last fails here, as a quote and no comma
        // follows.
        if (end - close < 3 || close[1] != ',')
            return false;
        p = close + 2;
    }
    return true;
}

} // namespace

void Printer::allRecordLines(const RecordStore &store)
{
    // A record's line is at most its text twice over (every byte escaped)
    // and a tab or line end for each field: one buffer a block, made room
    // for at once and written into, no text built a field at a time.
    const std::string_view text = store.allText();
    // The shortcut through quotedFields needs both: raw list text to look into, and the full
    // number of fields in it. Otherwise the store cuts every record.
    const bool listText = store.holdsListText() && store.fieldCount() == listRecordFieldCount;
    constexpr std::size_t block = 16 * 1024;
    const std::size_t count = store.count();
    const unsigned workers = workerCount(count, lightItemsPerWorker);
    WorkerPool pool(workers);
    struct Buffer {
        std::unique_ptr<char[]> data;
        std::size_t capacity = 0;
        std::size_t size = 0;
    };
    std::vector<Buffer> buffers(workers);
    for (std::size_t wave = 0; wave < count; wave += block * workers) {
        const std::size_t size = std::min(count - wave, block * workers);
        forEachPiece(pool, size, workers, [&](unsigned piece, std::size_t from, std::size_t to) {
            Buffer &out = buffers[piece];
            // Set before the early return, so that a piece without records writes nothing instead
            // of its lines from the wave before. The return also keeps recordOffset from being
            // asked about a record past the end.
            out.size = 0;
            if (from == to)
                return;
            const std::size_t first = wave + from;
            const std::size_t last = wave + to;
            // A piece's text ends where the next piece's first record starts; the last record has
            // no successor, so the text's end stands in.
            const std::size_t textEnd = last < count ? store.recordOffset(last) : text.size();
            // Two records with 200 bytes of text between them get 2 * 200 + 6 * 2 = 412 bytes:
            // five tabs and a line end for each record.
            const std::size_t room = 2 * (textEnd - store.recordOffset(first)) + listRecordFieldCount * (to - from);
            if (out.capacity < room) {
                // The bytes are left unset, as they are written before they are read. The old
                // contents need no copying, because each wave starts the buffer afresh.
                out.data = std::make_unique_for_overwrite<char[]>(room);
                out.capacity = room;
            }
            char *o = out.data.get();
            std::array<std::string_view, listRecordFieldCount> fields;
            for (std::size_t r = first; r < last; ++r) {
                if (!listText || !quotedFields(text, store.recordOffset(r), fields))
                    store.fields(r, fields);
                for (std::size_t f = 0; f < fields.size(); ++f) {
                    if (f > 0)
                        *o++ = '\t';
                    o = escapeInto(o, fields[f]);
                }
                *o++ = '\n';
            }
            out.size = std::size_t(o - out.data.get());
        });
        for (const Buffer &out : buffers)
            write(std::string_view(out.data.get(), out.size));
    }
}

void Printer::pairLines(const RecordStore &base, const RecordStore &compared, std::span<const ListPair> pairs)
{
    linesInBlocks(pairs.size(), [&](std::string &out, std::size_t i) {
        // Numbered by the place in the whole output, so the numbers run on across pieces and
        // waves.
        appendPairLine(out, base, compared, pairs[i], i + 1);
    });
}

void Printer::keepFailure()
{
    // The exchange succeeds only while no failure is kept, so the first reason stays. An errno of
    // 0 is stored as EIO, because 0 in m_failure means that nothing failed.
    int expected = 0;
    m_failure.compare_exchange_strong(expected, errno != 0 ? errno : EIO);
}

void Printer::write(std::string_view bytes)
{
    if (bytes.empty() || m_failure.load() != 0)
        return;
    // Cleared so that keepFailure does not take up an errno left by some earlier call.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
        keepFailure();
}

void Printer::line(const QString &text)
{
    // The text is not escaped here: a line end inside it makes two lines.
    QByteArray bytes = QFile::encodeName(text);
    bytes += '\n';
    write(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

void Printer::error(const QString &text)
{
    // Failures here do not touch m_failure, so a lost message leaves the exit status as it was.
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
    // Goes back to the line's start and clears it, so a shorter text leaves no rest of a longer
    // one. No line end follows, hence the flush.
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
    // stdout is buffered, so a write that seemed to succeed may first fail here; ferror also
    // catches an error set earlier on the stream.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        keepFailure();
}

int Printer::finish(int status)
{
    // Comes before m_failure is read, or a failure while the last buffered bytes go out would be
    // missed.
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
    // Built at the first call, so it does not depend on the order in which other static objects
    // are set up.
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
