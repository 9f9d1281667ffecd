#include "viewer/listloader.h"

#include "listfile/listfieldscanner.h"
#include "platform/regularfile.h"
#include "platform/textcodec.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorvik {

namespace {

constexpr std::size_t chunkSize = std::size_t(1) << 20;

Failure cancelled() { return {FailureNumber::Cancelled, QStringLiteral("cancelled")}; }

/// Characters of UTF-8 text: every byte that does not continue a sequence
/// (10xxxxxx), counted eight bytes at a time.
qint64 characterCount(const char *p, std::size_t n)
{
    constexpr std::uint64_t high = 0x8080808080808080ULL;
    qint64 continuation = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if ((w & high) == 0)
            continue;
        continuation += __builtin_popcountll(w & ~(w << 1) & high);
    }
    for (; i < n; ++i)
        continuation += (std::uint8_t(p[i]) & 0xC0) == 0x80;
    return qint64(n) - continuation;
}

/// A read-only mapping of a whole file, unmapped and closed on destruction.
class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;
    ~MappedFile()
    {
        if (m_data)
            ::munmap(m_data, m_size);
    }

    Status open(const QString &path)
    {
        if (Status opened = m_file.open(path); !opened)
            return opened;
        m_size = std::size_t(m_file.size());
        if (m_size == 0)
            return {};
        void *p = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, m_file.fd(), 0);
        if (p == MAP_FAILED)
            return failureFromErrno(errno, path);
        m_data = p;
        ::madvise(m_data, m_size, MADV_SEQUENTIAL);
        return {};
    }

    std::string_view bytes() const { return {static_cast<const char *>(m_data), m_size}; }

    /// Gives back the whole pages inside [from, to); safe from several threads.
    void dropRange(std::size_t from, std::size_t to)
    {
        static const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
        const std::size_t first = (from + page - 1) / page * page;
        const std::size_t last = to / page * page;
        if (last > first)
            ::madvise(static_cast<char *>(m_data) + first, last - first, MADV_DONTNEED);
    }

private:
    RegularFile m_file;
    void *m_data = nullptr;
    std::size_t m_size = 0;
};

/// Anonymous memory for a large buffer filled in place: pages are taken only
/// where written, in huge pages where the system allows (fewer faults), and
/// the tail never written is given back once the size is known.
class AnonymousBuffer {
public:
    explicit AnonymousBuffer(std::size_t capacity) : m_capacity(capacity)
    {
        void *p = ::mmap(nullptr, m_capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                         -1, 0);
        if (p == MAP_FAILED)
            return;
        m_data = static_cast<char *>(p);
        ::madvise(m_data, m_capacity, MADV_HUGEPAGE);
    }
    AnonymousBuffer(const AnonymousBuffer &) = delete;
    AnonymousBuffer &operator=(const AnonymousBuffer &) = delete;
    ~AnonymousBuffer()
    {
        if (m_data)
            ::munmap(m_data, m_capacity);
    }

    bool isValid() const { return m_data != nullptr; }
    char *data() const { return m_data; }
    std::size_t capacity() const { return m_capacity; }

    /// Gives back what lies past the first `used` bytes, in whole huge pages.
    void shrink(std::size_t used)
    {
        constexpr std::size_t huge = std::size_t(2) << 20;
        const std::size_t keep = std::max(huge, (used + huge - 1) / huge * huge);
        if (m_data && keep < m_capacity) {
            ::munmap(m_data + keep, m_capacity - keep);
            m_capacity = keep;
        }
    }

private:
    char *m_data = nullptr;
    std::size_t m_capacity = 0;
};

/// End of the chunk starting at `from`: just after the last line feed within
/// the chunk size, so no character is ever cut (a line feed is never part of
/// a CP932 or UTF-8 multi-byte character).
std::size_t chunkEnd(std::string_view raw, std::size_t from)
{
    if (raw.size() - from <= chunkSize)
        return raw.size();
    const std::string_view window = raw.substr(from, chunkSize);
    const std::size_t lf = window.rfind('\n');
    if (lf != std::string_view::npos)
        return from + lf + 1;
    const std::size_t next = raw.find('\n', from + chunkSize);
    return next == std::string_view::npos ? raw.size() : next + 1;
}

/// Cores this process may run on (fewer than the machine's when pinned).
unsigned usableCores()
{
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return unsigned(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

/// The whole-file decoding rule applied one chunk at a time. A chunk with
/// bytes that are no CP932 sends the rule back to the whole file: a file that
/// is valid UTF-8 as a whole is taken as UTF-8 from its start; otherwise every
/// chunk stays CP932 with U+FFFD for its bad bytes, as a whole-file decode
/// would give.
class ChunkDecoder {
public:
    enum class Settled { Kept, Restart };

    explicit ChunkDecoder(std::string_view raw) : m_raw(raw)
    {
        if (raw.substr(0, utf8Bom.size()) == utf8Bom)
            m_mode = Mode::Utf8WithBom;
    }

    std::size_t start() const { return m_mode == Mode::Utf8WithBom ? utf8Bom.size() : 0; }

    /// Decodes a chunk by the current mode into `buffer` (room for
    /// decodedCapacity of the chunk), or gives the chunk itself when it needs
    /// no decoding; safe on several threads at once. `sawBadBytes` is set
    /// when CP932 decoding met bytes that are no CP932.
    std::string_view decodeAlone(std::string_view chunk, char *buffer, bool &sawBadBytes) const
    {
        sawBadBytes = false;
        switch (m_mode.load()) {
        case Mode::Utf8:
            return chunk;
        case Mode::Utf8WithBom:
            return {buffer, decodeUtf8LenientInto(chunk, buffer)};
        case Mode::Cp932Tentative:
        case Mode::Cp932:
            break;
        }
        return {buffer, decodeCp932Into(chunk, buffer, &sawBadBytes)};
    }

    /// Checks a decoded chunk against the whole file, in file order on one
    /// thread: Restart means the file is UTF-8 and decoding starts again.
    Settled settle(bool sawBadBytes)
    {
        if (m_mode != Mode::Cp932Tentative || !sawBadBytes)
            return Settled::Kept;
        if (detectEncoding(m_raw) == TextEncoding::Utf8) {
            m_mode = Mode::Utf8;
            return Settled::Restart;
        }
        m_mode = Mode::Cp932;
        return Settled::Kept;
    }

private:
    enum class Mode { Cp932Tentative, Cp932, Utf8, Utf8WithBom };

    std::string_view m_raw;
    /// Read by the decoding workers while the settling one may change it.
    std::atomic<Mode> m_mode{Mode::Cp932Tentative};
};

} // namespace

qint64 listReadTotal(qint64 fileLength) { return qint64(std::llround(1.05 * double(fileLength))); }

qint64 listReadAdvance(const RecordStore::RecordSpans &s, const char *text)
{
    auto chars = [&](ListField f) {
        const RecordStore::Span span = s[std::size_t(f)];
        return characterCount(text + span.offset, span.length);
    };
    return chars(ListField::DriveLabel) + chars(ListField::FileName) + chars(ListField::SizeText)
        + chars(ListField::Folder) + 2 * chars(ListField::CrcText);
}

namespace {

/// One chunk decoded and cut into records on its own, on the guess that it
/// starts at a record's start, as it does in every list our writers make.
struct ChunkResult {
    std::string_view text;
    std::vector<RecordStore::RecordSpans> records; ///< offsets into `text`
    qint64 counted = 0;
    bool incomplete = false; ///< the data ran out inside a record
    bool clean = true;       ///< ends between records, so the next chunk's guess holds
};

/// The closing quote of a quoted text whose first byte is at `p`, or null
/// when the data ends first; `ascii` is cleared when the text holds a byte
/// of 0x80 or more.
const char *closingQuote(const char *p, const char *end, bool &ascii)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const unsigned quotes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)));
        const unsigned high = unsigned(_mm_movemask_epi8(v));
        if (quotes != 0) {
            if (high & ((quotes & (0u - quotes)) - 1))
                ascii = false;
            return p + __builtin_ctz(quotes);
        }
        if (high != 0)
            ascii = false;
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (*p == '"')
            return p;
        if (std::uint8_t(*p) >= 0x80)
            ascii = false;
    }
    return nullptr;
}

constexpr std::size_t otherShape = std::string_view::npos;

/// Cuts the record at `at` when it has the shape every writer gives: six
/// quoted texts split by commas, then a line end or the data's end. Returns
/// the position behind it, or otherShape for any other record, which the
/// shared scanner then reads from the same place (where this reading and
/// the scanner's agree, as they must, on every record this one accepts).
std::size_t usualRecord(std::string_view text, std::size_t at, RecordStore::RecordSpans &spans, qint64 &counted)
{
    const char *base = text.data();
    const char *end = base + text.size();
    const char *p = base + at;
    qint64 chars = 0;
    for (std::size_t f = 0; f < spans.size(); ++f) {
        if (p >= end || *p != '"')
            return otherShape;
        const char *open = p + 1;
        bool ascii = true;
        const char *close = closingQuote(open, end, ascii);
        if (close == nullptr)
            return otherShape;
        const auto length = std::size_t(close - open);
        spans[f] = {std::uint32_t(open - base), std::uint32_t(length)};
        // The progress weights of listReadAdvance: DateText none, CrcText twice.
        const int weight = f == std::size_t(ListField::DateText) ? 0 : f == std::size_t(ListField::CrcText) ? 2 : 1;
        if (weight != 0)
            chars += weight * (ascii ? qint64(length) : characterCount(open, length));
        p = close + 1;
        if (f + 1 < spans.size()) {
            if (p >= end || *p != ',')
                return otherShape;
            ++p;
        }
    }
    counted = chars;
    if (p == end)
        return text.size();
    if (*p == '\n')
        return std::size_t(p + 1 - base);
    if (*p == '\r')
        return std::size_t((p + 1 < end && p[1] == '\n' ? p + 2 : p + 1) - base);
    return otherShape;
}

/// Cuts text into records by the shared reading rules. Offsets are relative
/// to `text`; `result` tells the chunk's state at its end.
void scanRecords(std::string_view text, ChunkResult &result, Progress *progress, qint64 total, const QString &name,
                 bool &cancelledByUser)
{
    const char *base = text.data();
    const char *end = base + text.size();
    NoProgress none;
    ProgressThrottle throttle(progress ? *progress : none, 512);
    auto keep = [&](const RecordStore::RecordSpans &spans, qint64 chars) {
        result.records.push_back(spans);
        result.counted += chars;
        if (progress && !throttle.step(result.counted, total, name)) {
            cancelledByUser = true;
            return false;
        }
        return true;
    };

    // Records of the usual shape are cut here, the first other one and all
    // behind it by the scanner, so the rules stay those of the scanner.
    std::size_t at = 0;
    for (;;) {
        while (at < text.size() && (text[at] == '\r' || text[at] == '\n'))
            ++at; // blank lines make no records
        if (at >= text.size())
            return;
        RecordStore::RecordSpans spans;
        qint64 chars = 0;
        const std::size_t next = usualRecord(text, at, spans, chars);
        if (next == otherShape)
            break;
        if (!keep(spans, chars))
            return;
        at = next;
    }

    ListFieldScanner scanner(text.substr(at));
    while (!scanner.atEnd()) {
        RecordStore::RecordSpans spans;
        bool whole = true;
        for (std::size_t f = 0; f < spans.size(); ++f) {
            std::string_view field;
            if (!scanner.readField(field, f == 0)) {
                whole = false;
                break;
            }
            spans[f] = {std::uint32_t(field.data() - base), std::uint32_t(field.size())};
            // A field ended by the data's end may go on in the next chunk.
            if (field.data() + field.size() == end)
                result.clean = false;
        }
        if (!whole) {
            result.incomplete = true;
            result.clean = false;
            return;
        }
        if (!keep(spans, listReadAdvance(spans, base)))
            return;
    }
    // A record ended by a comma hands the empty field behind it to the next record.
    const std::size_t stop = at + scanner.position();
    if (stop > 0 && text[stop - 1] == ',')
        result.clean = false;
}

} // namespace

namespace {

/// Decodes and cuts the chunks on several threads. Each worker takes the next
/// chunk, decodes and cuts it on its own, then, in file order, settles the
/// decoding mode and claims its place in the text and the record table, and
/// copies itself there outside the lock.
class ChunkPipeline {
public:
    ChunkPipeline(std::string_view raw, MappedFile &file, ChunkDecoder &decoder,
                  const std::vector<std::pair<std::size_t, std::size_t>> &chunks, qint64 total, const QString &name)
        : m_raw(raw), m_file(file), m_decoder(decoder), m_chunks(chunks), m_total(total), m_name(name)
    {
        m_textCapacity = raw.size() * 3 + 16; // decoding at most triples a byte
        m_recordCapacity = raw.size() / 16 + 1024; // no writer makes a record line of fewer bytes
        m_text = std::make_shared<AnonymousBuffer>(m_textCapacity);
        m_recordBuffer = std::make_shared<AnonymousBuffer>(m_recordCapacity * sizeof(RecordStore::RecordSpans));
        if (!m_text->isValid() || !m_recordBuffer->isValid())
            m_textCapacity = m_recordCapacity = 0; // ends as too large
        m_records = reinterpret_cast<RecordStore::RecordSpans *>(m_recordBuffer->data());
    }

    enum class Outcome { Done, Restart, Cancelled, Unclean };

    Outcome run(Progress &progress)
    {
        const unsigned threads = std::clamp(usableCores(), 1u, 8u);
        std::vector<std::thread> pool;
        for (unsigned i = 1; i < threads; ++i)
            pool.emplace_back([this] { work(); });
        // This thread works too and reports progress while it waits its turn.
        m_progress = &progress;
        work();
        for (std::thread &t : pool)
            t.join();
        if (m_restart)
            return Outcome::Restart;
        if (m_cancelled)
            return Outcome::Cancelled;
        return m_clean ? Outcome::Done : Outcome::Unclean;
    }

    std::string_view text() const { return {m_text->data(), m_textEnd}; }
    std::size_t textSize() const { return m_textEnd; }
    /// The store of the records placed, owning both buffers.
    std::shared_ptr<const RecordStore> takeStore()
    {
        m_text->shrink(m_textEnd);
        m_recordBuffer->shrink(m_recordEnd * sizeof(RecordStore::RecordSpans));
        struct Owner {
            std::shared_ptr<AnonymousBuffer> text, records;
        };
        auto owner = std::make_shared<const Owner>(Owner{std::move(m_text), std::move(m_recordBuffer)});
        const std::string_view text(owner->text->data(), m_textEnd);
        return std::make_shared<const RecordStore>(owner, text, std::span(m_records, m_recordEnd));
    }
    std::size_t recordCount() const { return m_recordEnd; }
    bool incomplete() const { return m_incomplete; }
    qint64 counted() const { return m_counted; }
    bool tooLarge() const { return m_tooLarge; }

private:
    void work()
    {
        const bool reporter = std::this_thread::get_id() == m_reporterId;
        std::unique_ptr<char[]> buffer;
        std::size_t bufferSize = 0;
        std::vector<RecordStore::RecordSpans> records;
        for (;;) {
            const std::size_t i = m_next.fetch_add(1);
            if (i >= m_chunks.size() || m_stop.load())
                return;
            const auto [from, to] = m_chunks[i];
            const std::string_view piece = m_raw.substr(from, to - from);
            // The chunk's buffers are the worker's own, kept from chunk to
            // chunk, so their pages are touched once, not once a chunk.
            if (bufferSize < decodedCapacity(piece.size())) {
                bufferSize = decodedCapacity(piece.size());
                buffer.reset(new char[bufferSize]);
            }
            // Reserved once for a chunk of the usual records (some 90 bytes
            // each), so growing leaves no freed blocks behind.
            if (records.capacity() == 0)
                records.reserve(piece.size() / 64 + 16);
            ChunkResult r;
            r.records = std::move(records);
            r.records.clear();
            bool sawBadBytes = false;
            r.text = m_decoder.decodeAlone(piece, buffer.get(), sawBadBytes);
            // Decoded text no longer needs the file's pages, so they go before
            // the wait for this chunk's turn; text cut straight from the
            // mapping keeps them until it is copied.
            const bool viewsFile = r.text.data() == piece.data();
            if (!viewsFile)
                m_file.dropRange(from, to);
            bool unused = false;
            scanRecords(r.text, r, nullptr, m_total, m_name, unused);
            records = std::move(r.records);
            r.records.clear();

            std::unique_lock lock(m_mutex);
            m_turn.wait(lock, [&] { return m_published == i || m_stop.load(); });
            if (m_stop.load())
                return;
            if (m_decoder.settle(sawBadBytes) == ChunkDecoder::Settled::Restart) {
                m_restart = true;
                stop();
                return;
            }
            const std::size_t textAt = m_textEnd;
            const std::size_t recordAt = m_recordEnd;
            if (textAt + r.text.size() > std::min(m_textCapacity, RecordStore::maxTextSize)) {
                m_tooLarge = true;
                stop();
                return;
            }
            m_textEnd += r.text.size();
            const bool last = i + 1 == m_chunks.size();
            if (m_clean) {
                if (recordAt + records.size() > m_recordCapacity || (!r.clean && !last))
                    m_clean = false; // the records are cut again from the whole text
                else
                    m_recordEnd += records.size();
                m_counted += r.counted;
                m_incomplete = r.incomplete;
            }
            const bool placeRecords = m_clean;
            const qint64 counted = m_counted;
            m_published = i + 1;
            lock.unlock();
            m_turn.notify_all();

            std::memcpy(m_text->data() + textAt, r.text.data(), r.text.size());
            if (placeRecords) {
                RecordStore::RecordSpans *out = m_records + recordAt;
                for (const RecordStore::RecordSpans &spans : records) {
                    *out = spans;
                    for (RecordStore::Span &span : *out)
                        span.offset += std::uint32_t(textAt);
                    ++out;
                }
            }
            if (viewsFile)
                m_file.dropRange(from, to);
            if (reporter && !m_progress->step(m_clean ? counted : 0, m_total, m_name)) {
                lock.lock();
                m_cancelled = true;
                stop();
                return;
            }
        }
    }

    /// Called with the lock held.
    void stop()
    {
        m_stop.store(true);
        m_turn.notify_all();
    }

    std::string_view m_raw;
    MappedFile &m_file;
    ChunkDecoder &m_decoder;
    const std::vector<std::pair<std::size_t, std::size_t>> &m_chunks;
    qint64 m_total;
    QString m_name;
    Progress *m_progress = nullptr;
    const std::thread::id m_reporterId = std::this_thread::get_id();

    std::shared_ptr<AnonymousBuffer> m_text;
    std::size_t m_textCapacity = 0;
    std::shared_ptr<AnonymousBuffer> m_recordBuffer;
    RecordStore::RecordSpans *m_records = nullptr;
    std::size_t m_recordCapacity = 0;

    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_turn;
    std::size_t m_published = 0;
    std::size_t m_textEnd = 0;
    std::size_t m_recordEnd = 0;
    qint64 m_counted = 0;
    bool m_clean = true;
    bool m_incomplete = false;
    bool m_restart = false;
    bool m_cancelled = false;
    bool m_tooLarge = false;
};

} // namespace

ListRead readListStore(const QString &path, Progress &progress)
{
    MappedFile file;
    if (Status opened = file.open(path); !opened)
        return {RecordStore::empty(), opened.failure()};
    const std::string_view raw = file.bytes();
    const qint64 total = listReadTotal(qint64(raw.size()));
    if (!progress.step(0, total, path))
        return {RecordStore::empty(), cancelled()};

    ChunkDecoder decoder(raw);
    std::vector<std::pair<std::size_t, std::size_t>> chunks;
    for (std::size_t at = decoder.start(); at < raw.size();) {
        const std::size_t end = chunkEnd(raw, at);
        chunks.emplace_back(at, end);
        at = end;
    }

    for (;;) {
        ChunkPipeline pipeline(raw, file, decoder, chunks, total, path);
        switch (pipeline.run(progress)) {
        case ChunkPipeline::Outcome::Restart:
            continue; // the decoder now takes the file as UTF-8
        case ChunkPipeline::Outcome::Cancelled:
            return {RecordStore::empty(), cancelled()};
        case ChunkPipeline::Outcome::Unclean: {
            if (pipeline.tooLarge())
                break;
            // Some chunk did not end between records (a line with more or
            // fewer fields, or a quoted line end): cut the whole text at once.
            return parseListText(std::string(pipeline.text()), progress, total, path);
        }
        case ChunkPipeline::Outcome::Done: {
            if (pipeline.tooLarge())
                break;
            std::optional<Failure> failure;
            if (pipeline.incomplete())
                failure = Failure{FailureNumber::InputPastEnd, path + QStringLiteral(": input past end of file")};
            else
                progress.step(pipeline.counted(), total, path);
            return {pipeline.takeStore(), failure};
        }
        }
        return {RecordStore::empty(), Failure{FailureNumber::Other, path + QStringLiteral(": list too large")}};
    }
}

ListRead parseListText(std::string text, Progress &progress, qint64 total, const QString &name)
{
    ChunkResult result;
    bool cancelledByUser = false;
    scanRecords(text, result, &progress, total, name, cancelledByUser);
    // A cancelled read shows nothing of the list, whichever way it was cut.
    if (cancelledByUser)
        return {RecordStore::empty(), cancelled()};
    std::optional<Failure> failure;
    if (result.incomplete)
        failure = Failure{FailureNumber::InputPastEnd, name + QStringLiteral(": input past end of file")};
    else
        progress.step(result.counted, total, name);
    return {std::make_shared<const RecordStore>(std::move(text), std::move(result.records)), failure};
}

} // namespace zorvik
