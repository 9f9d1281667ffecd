#include "listfile/listreader.h"

#include "listfile/chunkcut.h"
#include "listfile/listfieldscanner.h"
#include "listfile/listlayout.h"
#include "platform/parallel.h"
#include "platform/regularfile.h"
#include "platform/textcodec.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

namespace zorvik {

namespace {

/// Bytes read past a block's end to find the line feed that ends its chunk.
constexpr std::size_t tailSize = std::size_t(64) << 10;

Failure shrankFailure(const QString &path)
{
    return {FailureNumber::Other, path + QStringLiteral(": the file became shorter while it was read")};
}

Failure tooLargeFailure(const QString &path)
{
    return {FailureNumber::OutOfMemory, path + QStringLiteral(": the list is too large to hold in memory")};
}

/// Reads exactly `size` bytes at `offset`; a file that ends first has shrunk.
Status readAt(int fd, std::int64_t offset, char *out, std::size_t size, const QString &path)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, out, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failureFromErrno(errno, QStringLiteral("read ") + path);
        if (n == 0)
            return shrankFailure(path);
        out += n;
        offset += n;
        size -= std::size_t(n);
    }
    return {};
}

/// Memory a new allocation can take without pushing others out, from the kernel's estimate.
std::int64_t availableMemory()
{
    std::FILE *f = std::fopen("/proc/meminfo", "re");
    if (!f)
        return -1;
    char line[256];
    std::int64_t kib = -1;
    while (std::fgets(line, sizeof line, f)) {
        long long v = 0;
        if (std::sscanf(line, "MemAvailable: %lld kB", &v) == 1) {
            kib = v;
            break;
        }
    }
    std::fclose(f);
    return kib < 0 ? -1 : kib * 1024;
}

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
        // Huge pages only pay where many of them are filled.
        if (m_capacity >= std::size_t(64) << 20)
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

enum class Mode { Cp932Tentative, Cp932, Utf8, Utf8WithBom };

/// A chunk placed in the text whose records wait for the cut behind an
/// unclean chunk to reach it.
struct PlacedChunk {
    std::size_t textStart = 0;
    std::size_t textEnd = 0;
    ChunkCut cut; ///< starts made relative to the whole text
    bool last = false;
};

/// Reads, decodes and cuts the file's blocks on several threads. Each worker
/// takes the next block, reads it and the bytes up to the line feed behind
/// it into its own buffer, decodes and cuts that chunk on its own, then, in
/// file order, settles the decoding mode and claims its place in the text
/// and the record table, and copies its text there outside the lock.
class ChunkPipeline {
public:
    enum class Outcome { Done, Restart, Cancelled, Failed };

    ChunkPipeline(int fd, std::int64_t size, std::size_t start, Mode mode, int fieldCount,
                  const ListReadTuning &tuning, qint64 total, const QString &path)
        : m_fd(fd), m_size(std::size_t(size)), m_start(start), m_mode(mode), m_fieldCount(fieldCount),
          m_blockSize(std::max<std::size_t>(tuning.blockSize, 16)), m_threads(tuning.threads),
          m_keepCp932(tuning.keepCp932 && mode == Mode::Cp932Tentative), m_total(total), m_path(path)
    {
        m_blocks = (m_size + m_blockSize - 1) / m_blockSize;
        const std::size_t body = m_size - m_start;
        // Valid UTF-8 stays as it is; decoding at most triples a byte.
        m_textCapacity = mode == Mode::Utf8 ? body + 16 : 3 * body + 16;
        m_text = std::make_shared<AnonymousBuffer>(m_textCapacity);
        // A record takes at least a separator for each field but its last.
        m_recordCapacity = m_textCapacity / std::size_t(std::max(1, fieldCount - 1)) + 2;
        m_recordBuffer = std::make_shared<AnonymousBuffer>(m_recordCapacity * sizeof(std::uint32_t));
        if (!m_text->isValid() || !m_recordBuffer->isValid())
            m_textCapacity = 0;
        m_records = reinterpret_cast<std::uint32_t *>(m_recordBuffer->data());
    }

    Outcome run(Progress &progress)
    {
        if (m_textCapacity == 0 && m_size > m_start) {
            m_failure = tooLargeFailure(m_path);
            return Outcome::Failed;
        }
        const unsigned cores = m_threads ? m_threads : workerCount();
        const unsigned threads = unsigned(std::min<std::size_t>(cores, std::max<std::size_t>(m_blocks, 1)));
        m_lone = threads == 1;
        // This thread works too and reports progress as its chunks are placed.
        forkJoin(threads, [this, &progress](unsigned worker) { work(worker == 0 ? &progress : nullptr); });
        if (m_outcome == Outcome::Done && m_lost)
            resolve(progress);
        if (m_outcome == Outcome::Done)
            progress.step(m_counted, m_total, m_path);
        return m_outcome;
    }

    Mode nextMode() const { return m_nextMode; }
    bool keepsCp932() const { return m_keepCp932; }
    const std::optional<Failure> &failure() const { return m_failure; }

    /// The store of the records placed, owning the text.
    std::shared_ptr<const RecordStore> takeStore()
    {
        m_text->shrink(m_textEnd);
        m_recordBuffer->shrink(m_recordEnd * sizeof(std::uint32_t));
        struct Owner {
            std::shared_ptr<AnonymousBuffer> text, records;
        };
        const std::string_view text(m_text->data(), m_textEnd);
        const std::span<const std::uint32_t> starts(m_records, m_recordEnd);
        auto owner = std::make_shared<const Owner>(Owner{std::move(m_text), std::move(m_recordBuffer)});
        return std::make_shared<const RecordStore>(std::move(owner), text, starts, m_fieldCount);
    }

private:
    /// A worker's own room for decoding, mapped apart so only the pages
    /// written are ever taken and all of them go back with the worker.
    struct DecodeBuffer {
        std::unique_ptr<AnonymousBuffer> data;
        std::size_t size = 0;
    };
    struct WorkerBuffers {
        std::vector<char> raw;
        DecodeBuffer decoded;
    };

    /// Reads block `i`'s chunk into `raw`: from behind the first line feed at
    /// or after the block's start (the file's start for block 0) to behind
    /// the first line feed at or after the next block's start. Gives the
    /// chunk, empty when no line feed falls in the block.
    Result<std::string_view> readChunk(std::size_t i, std::vector<char> &raw) const
    {
        const std::size_t blockStart = i * m_blockSize;
        const std::size_t blockEnd = std::min(m_size, blockStart + m_blockSize);
        const bool lastBlock = blockEnd == m_size;
        // One byte before the block, to see whether it starts behind a line feed.
        const std::size_t from = i == 0 ? m_start : blockStart - 1;
        std::size_t have = std::min(m_size, blockEnd + (lastBlock ? 0 : tailSize)) - from;
        raw.resize(have);
        if (Status read = readAt(m_fd, std::int64_t(from), raw.data(), have, m_path); !read)
            return read.failure();
        std::size_t chunkStart = 0;
        if (i != 0) {
            const std::size_t window = (lastBlock ? m_size : blockEnd - 1) - from;
            const void *lf = std::memchr(raw.data(), '\n', window);
            if (lf == nullptr)
                return std::string_view();
            chunkStart = std::size_t(static_cast<const char *>(lf) - raw.data()) + 1;
        }
        if (lastBlock)
            return std::string_view(raw.data() + chunkStart, have - chunkStart);
        // The chunk ends behind the first line feed from the next block's start - 1.
        std::size_t searchFrom = blockEnd - 1 - from;
        for (;;) {
            const void *lf = std::memchr(raw.data() + searchFrom, '\n', have - searchFrom);
            if (lf != nullptr) {
                const std::size_t chunkEnd = std::size_t(static_cast<const char *>(lf) - raw.data()) + 1;
                return std::string_view(raw.data() + chunkStart, chunkEnd - chunkStart);
            }
            if (from + have >= m_size)
                return std::string_view(raw.data() + chunkStart, have - chunkStart);
            const std::size_t more = std::min(m_size - (from + have), std::max(tailSize, have / 2));
            searchFrom = have;
            raw.resize(have + more);
            if (Status read = readAt(m_fd, std::int64_t(from + have), raw.data() + have, more, m_path); !read)
                return read.failure();
            have += more;
        }
    }

    /// The chunk's text by the run's mode; `settles` is false when the
    /// chunk shows the mode wrong for this file.
    /// `direct`, when given, is where the text goes in the whole text, room
    /// enough for it; else the worker's own buffer is used.
    std::optional<std::string_view> decode(std::string_view chunk, DecodeBuffer &decoded, char *direct,
                                           bool &settles) const
    {
        settles = true;
        if (m_keepCp932) {
            settles = isCleanCp932(chunk);
            return chunk;
        }
        const bool needsRoom = m_mode != Mode::Utf8 && !(m_mode == Mode::Utf8WithBom && isWellFormedUtf8(chunk));
        if (needsRoom && !direct && decoded.size < decodedCapacity(chunk.size())) {
            decoded.size = decodedCapacity(chunk.size());
            decoded.data = std::make_unique<AnonymousBuffer>(decoded.size);
            if (!decoded.data->isValid()) {
                decoded.size = 0;
                return std::nullopt;
            }
        }
        auto room = [&] { return direct ? direct : decoded.data->data(); };
        switch (m_mode) {
        case Mode::Utf8:
            settles = isWellFormedUtf8(chunk);
            return chunk;
        case Mode::Utf8WithBom:
            if (!needsRoom)
                return chunk;
            return std::string_view(room(), decodeUtf8LenientInto(chunk, room()));
        case Mode::Cp932Tentative: {
            bool bad = false;
            char *out = room();
            const std::size_t n = decodeCp932Into(chunk, out, &bad);
            settles = !bad;
            return std::string_view(out, n);
        }
        case Mode::Cp932:
            break;
        }
        char *out = room();
        return std::string_view(out, decodeCp932Into(chunk, out, nullptr));
    }

    void work(Progress *progress)
    {
        WorkerBuffers buffers;
        for (;;) {
            const std::size_t i = m_next.fetch_add(1);
            if (i >= m_blocks || m_stop.load())
                return;
            Result<std::string_view> chunk = readChunk(i, buffers.raw);
            const std::size_t chunkFrom = i == 0 ? m_start : i * m_blockSize - 1;
            const bool reachesEnd
                = chunk && !chunk->empty()
                  && chunkFrom + std::size_t(chunk->data() + chunk->size() - buffers.raw.data()) >= m_size;
            std::string_view text;
            bool settles = true;
            bool room = true;
            ChunkCut cut;
            if (chunk) {
                // A lone worker takes the chunks in order, so it knows where
                // each one's text goes and decodes it there: no second copy,
                // no buffer of its own (a merge reads many small lists).
                // Every byte decodes to at most three, so the room holds.
                char *direct = m_lone ? m_text->data() + m_textEnd : nullptr;
                const std::optional<std::string_view> decoded = decode(*chunk, buffers.decoded, direct, settles);
                room = decoded.has_value();
                text = decoded.value_or(std::string_view());
                if (room && settles && !text.empty())
                    cutChunk(text, m_fieldCount, cut);
            }

            std::unique_lock lock(m_mutex);
            m_turn.wait(lock, [&] { return m_published == i || m_stop.load(); });
            if (m_stop.load())
                return;
            if (!chunk || !room) {
                fail(Outcome::Failed, chunk ? tooLargeFailure(m_path) : chunk.failure());
                return;
            }
            if (!settles) {
                // Bytes that are no CP932 may be a UTF-8 file written
                // elsewhere without a BOM; a chunk that is no UTF-8 then
                // makes the whole file CP932 after all.
                m_nextMode = m_mode == Mode::Cp932Tentative ? Mode::Utf8 : Mode::Cp932;
                fail(Outcome::Restart, std::nullopt);
                return;
            }
            const std::size_t textAt = m_textEnd;
            if (text.size() > std::min(m_textCapacity, RecordStore::maxTextSize) - textAt) {
                fail(Outcome::Failed, tooLargeFailure(m_path));
                return;
            }
            m_textEnd += text.size();
            // A chunk that ran on to the file's end is the last one with text,
            // though blocks without a line feed may follow it.
            const bool last = i + 1 == m_blocks || reachesEnd;
            if (!text.empty())
                place(text, textAt, last, cut);
            const qint64 counted = m_counted;
            m_published = i + 1;
            lock.unlock();
            m_turn.notify_all();

            // An empty chunk's text may have no storage at all: memcpy takes no null pointer.
            if (!text.empty() && text.data() != m_text->data() + textAt)
                std::memcpy(m_text->data() + textAt, text.data(), text.size());
            if (progress && !progress->step(counted, m_total, m_path)) {
                lock.lock();
                fail(Outcome::Cancelled, std::nullopt);
                return;
            }
        }
    }

    /// Called with the lock held, in file order: takes the chunk's records
    /// into the table where its guess holds, or keeps its cut for resolve().
    /// Behind a line of another layout no record is taken; the text is still
    /// placed, to be looked at whole.
    void place(std::string_view text, std::size_t textAt, bool last, ChunkCut &cut)
    {
        if (m_mismatch)
            return;
        if (!m_lost) {
            if (cut.clean || last || cut.mismatch) {
                if (!roomFor(cut.starts.size()))
                    return;
                for (const std::uint32_t st : cut.starts)
                    m_records[m_recordEnd++] = std::uint32_t(st + textAt);
                m_counted += cut.counted;
                if (cut.mismatch)
                    m_mismatch = true;
                else if (last)
                    m_incomplete = cut.incomplete;
                return;
            }
            // The chunk ends inside a quoted text, so the next chunk's guess may not hold.
            lose(std::uint32_t(textAt));
        }
        for (std::uint32_t &st : cut.starts)
            st = std::uint32_t(st + textAt);
        m_placed.push_back({textAt, textAt + text.size(), std::move(cut), last});
    }

    /// Called with the lock held: the records from `resumeAt` on are cut by resolve().
    void lose(std::uint32_t resumeAt)
    {
        m_lost = true;
        m_resumeAt = resumeAt;
    }

    /// False, ending the run, when the table cannot take `more` records.
    bool roomFor(std::size_t more)
    {
        if (more <= m_recordCapacity - m_recordEnd)
            return true;
        fail(Outcome::Failed, tooLargeFailure(m_path));
        return false;
    }

    /// Called with the lock held: ends the run for every worker.
    void fail(Outcome outcome, std::optional<Failure> failure)
    {
        if (m_outcome == Outcome::Done) {
            m_outcome = outcome;
            m_failure = std::move(failure);
        }
        m_stop.store(true);
        m_turn.notify_all();
    }

    /// Cuts the text behind the first chunk that did not end between
    /// records, one record after the other, taking up a later chunk's own cut
    /// wherever a record ends just where that chunk starts.
    void resolve(Progress &progress)
    {
        const std::string_view text(m_text->data(), m_textEnd);
        ProgressThrottle throttle(progress, 4096);
        std::size_t next = 0; // the first placed chunk not yet passed
        ListFieldScanner scanner(text, m_resumeAt, false);
        while (!scanner.atEnd()) {
            const std::size_t end = scanner.position();
            const std::size_t start = scanner.beginRecord();
            while (next < m_placed.size() && m_placed[next].textStart < end)
                ++next;
            if (next < m_placed.size() && m_placed[next].textStart <= start) {
                PlacedChunk &chunk = m_placed[next];
                if ((chunk.cut.clean || chunk.last || chunk.cut.mismatch) && roomFor(chunk.cut.starts.size())) {
                    for (const std::uint32_t st : chunk.cut.starts)
                        m_records[m_recordEnd++] = st;
                    m_counted += chunk.cut.counted;
                    if (chunk.cut.mismatch) {
                        m_mismatch = true;
                        return;
                    }
                    m_incomplete = chunk.cut.incomplete;
                    scanner = ListFieldScanner(text, chunk.textEnd, false);
                    ++next;
                    continue;
                }
            }
            qint64 chars = 0;
            if (const std::size_t behind = quotedRecord(text, start, m_fieldCount, chars); behind != otherShape) {
                scanner = ListFieldScanner(text, behind, false);
            } else {
                bool hitEnd = false;
                switch (scanRecord(scanner, m_fieldCount, chars, hitEnd)) {
                case RecordEnd::Whole: break;
                case RecordEnd::DataEnded: m_incomplete = true; return;
                case RecordEnd::LineEnded:
                case RecordEnd::CommaAfter: m_mismatch = true; return;
                }
            }
            if (!roomFor(1))
                return;
            m_records[m_recordEnd++] = std::uint32_t(start);
            m_counted += chars;
            if (!throttle.step(m_counted, m_total, m_path)) {
                m_outcome = Outcome::Cancelled;
                return;
            }
        }
    }

public:
    bool incomplete() const { return m_incomplete; }
    /// A line that is no record of the fields read ended the records.
    bool mismatch() const { return m_mismatch; }
    /// The whole text placed, before takeStore().
    std::string_view text() const { return {m_text->data(), m_textEnd}; }

private:
    const int m_fd;
    const std::size_t m_size;
    const std::size_t m_start;
    const Mode m_mode;
    const int m_fieldCount;
    const std::size_t m_blockSize;
    const unsigned m_threads;
    const bool m_keepCp932; ///< clean CP932 chunks are placed as they are
    const qint64 m_total;
    const QString m_path;
    std::size_t m_blocks = 0;
    bool m_lone = false; ///< one worker: chunks are decoded in place in the whole text

    std::shared_ptr<AnonymousBuffer> m_text;
    std::size_t m_textCapacity = 0;

    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_turn;
    // Guarded by m_mutex while the workers run.
    std::size_t m_published = 0;
    std::size_t m_textEnd = 0;
    std::shared_ptr<AnonymousBuffer> m_recordBuffer;
    std::uint32_t *m_records = nullptr;
    std::size_t m_recordCapacity = 0;
    std::size_t m_recordEnd = 0;
    std::vector<PlacedChunk> m_placed;
    qint64 m_counted = 0;
    /// A chunk's cut did not hold: resolve() cuts from m_resumeAt.
    bool m_lost = false;
    std::uint32_t m_resumeAt = 0;
    bool m_incomplete = false;
    bool m_mismatch = false;
    Outcome m_outcome = Outcome::Done;
    Mode m_nextMode = Mode::Cp932;
    std::optional<Failure> m_failure;
};

} // namespace

qint64 listReadTotal(qint64 fileLength) { return qint64(std::llround(1.05 * double(fileLength))); }

ListRead readList(const QString &path, int fieldsPerRecord, Progress &progress)
{
    return readList(path, fieldsPerRecord, progress, ListReadTuning{});
}

ListRead readList(const QString &path, int fieldsPerRecord, Progress &progress, const ListReadTuning &tuning)
{
    if (fieldsPerRecord < 1 || fieldsPerRecord > listRecordFieldCount)
        return {RecordStore::empty(), WorkEnd::Failed,
                Failure{FailureNumber::InvalidArgument, QStringLiteral("a list record has 1 to 6 fields")}, std::nullopt};
    RegularFile file;
    if (Status opened = file.open(path); !opened)
        return {RecordStore::empty(), WorkEnd::Failed, opened.failure(), std::nullopt};
    const std::int64_t size = file.size();
    const qint64 total = listReadTotal(size);
    if (!progress.step(0, total, path))
        return {RecordStore::empty(), WorkEnd::Cancelled, std::nullopt, std::nullopt};

    char head[3] = {};
    const std::size_t headSize = std::size_t(std::min<std::int64_t>(size, 3));
    if (Status read = readAt(file.fd(), 0, head, headSize, path); !read)
        return {RecordStore::empty(), WorkEnd::Failed, read.failure(), std::nullopt};
    const bool bom = std::string_view(head, headSize) == utf8Bom;
    const std::size_t start = bom ? utf8Bom.size() : 0;

    // Decoded text is never shorter than the file, so a file longer than the
    // store can address or than the memory left is refused before reading.
    const std::int64_t body = size - std::int64_t(start);
    const std::int64_t available = availableMemory();
    if (std::uint64_t(body) > RecordStore::maxTextSize || (available >= 0 && body > available))
        return {RecordStore::empty(), WorkEnd::Failed, tooLargeFailure(path), std::nullopt};

    Mode mode = bom ? Mode::Utf8WithBom : Mode::Cp932Tentative;
    bool keepCp932 = tuning.keepCp932;
    for (;;) {
        ListReadTuning pass = tuning;
        pass.keepCp932 = keepCp932;
        ChunkPipeline pipeline(file.fd(), size, start, mode, fieldsPerRecord, pass, total, path);
        switch (pipeline.run(progress)) {
        case ChunkPipeline::Outcome::Restart:
            mode = pipeline.nextMode();
            continue;
        case ChunkPipeline::Outcome::Cancelled:
            return {pipeline.takeStore(), WorkEnd::Cancelled, std::nullopt, std::nullopt, pipeline.keepsCp932()};
        case ChunkPipeline::Outcome::Failed:
            return {pipeline.takeStore(), WorkEnd::Failed, pipeline.failure(), std::nullopt, pipeline.keepsCp932()};
        case ChunkPipeline::Outcome::Done:
            break;
        }
        if (pipeline.mismatch() && pipeline.keepsCp932()) {
            // What the list seems to be is told from its decoded text: read again so.
            keepCp932 = false;
            continue;
        }
        if (pipeline.mismatch()) {
            // Looked at before the store takes the text.
            const LayoutMismatch found = surveyLayout(pipeline.text(), fieldsPerRecord);
            return {pipeline.takeStore(), WorkEnd::Failed,
                    Failure{FailureNumber::OtherLayout, path + QStringLiteral(": ") + mismatchReason(found)}, found};
        }
        const bool kept = pipeline.keepsCp932();
        if (pipeline.incomplete())
            return {pipeline.takeStore(), WorkEnd::Failed,
                    Failure{FailureNumber::InputPastEnd, path + QStringLiteral(": input past end of file")}, std::nullopt,
                    kept};
        return {pipeline.takeStore(), WorkEnd::Done, std::nullopt, std::nullopt, kept};
    }
}

Result<std::string> readListText(const QString &path)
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
    return decodeListBytes(bytes);
}

} // namespace zorvik
