#include "fuzzcases.h"

#include "listfile/listreader.h"
#include "platform/progress.h"
#include "referencelistreader.h"

#include <QByteArray>
#include <QString>

#include <string>

namespace zorvik::fuzz {

/// Input: one control byte, then the file. Bit 0 of the control byte puts a
/// UTF-8 BOM in front, so both encodings are read; bits 1-2 choose the field
/// count (4, 5, 6, 6); bits 3-4 the block size the reader cuts the file into
/// (1 MiB, 16, 64 or 256 bytes) and bit 5 one worker or four, so the parallel
/// cutting and its joins are fuzzed too. The reader must give the plain
/// reference reader's records and failure exactly, down to the line of a
/// record that is not one line.
namespace {

/// Bytes outside printable ASCII as \xNN, so a NUL does not cut the report short.
std::string escaped(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

} // namespace

std::string listReaderCase(Input input)
{
    if (input.empty())
        return {};
    const std::uint8_t control = input[0];
    const Input body = input.subspan(1);
    static constexpr std::uint8_t bom[] = {0xEF, 0xBB, 0xBF};
    thread_local MemoryFile file;
    const Input prefix = (control & 1u) ? Input(bom) : Input();
    const QString path = QString::fromStdString(file.write(body, prefix));
    static constexpr int fieldCounts[] = {4, 5, 6, 6};
    const int fieldsPerRecord = fieldCounts[(control >> 1) & 3u];
    static constexpr std::size_t blockSizes[] = {std::size_t(1) << 20, 16, 64, 256};
    ListReadTuning tuning;
    tuning.blockSize = blockSizes[(control >> 3) & 3u];
    tuning.threads = (control & 0x20u) ? 4 : 1;

    QByteArray bytes(reinterpret_cast<const char *>(prefix.data()), qsizetype(prefix.size()));
    bytes.append(reinterpret_cast<const char *>(body.data()), qsizetype(body.size()));
    const test::ReferenceRead want = test::referenceReadBytes(bytes, fieldsPerRecord);
    NoProgress progress;
    const ListRead got = readList(path, fieldsPerRecord, progress, tuning);

    const bool gotBroken = got.failure && got.failure->is(FailureNumber::InputPastEnd);
    const bool gotOther = got.failure && got.failure->is(FailureNumber::OtherLayout);
    if (got.failure && !gotBroken && !gotOther)
        return "failure " + std::to_string(int(got.failure->number)) + ": " + got.failure->reason.toStdString();
    if (gotBroken != want.broken)
        return std::string("broken ") + (gotBroken ? "yes" : "no") + ", reference " + (want.broken ? "yes" : "no");
    const std::size_t gotLine = gotOther && got.layout ? got.layout->line : 0;
    if (gotOther != (want.otherLayoutLine > 0) || gotLine != want.otherLayoutLine)
        return "another layout at line " + std::to_string(gotLine) + ", reference "
               + std::to_string(want.otherLayoutLine);
    if (got.store->count() != want.records.size())
        return std::to_string(got.store->count()) + " records, reference " + std::to_string(want.records.size());
    // Compared as UTF-8 bytes: a decoder to QString would drop a U+FEFF at a field's start.
    for (std::size_t i = 0; i < want.records.size(); ++i) {
        std::string record, wanted;
        for (int f = 0; f < fieldsPerRecord; ++f) {
            record += got.store->field(i, f);
            record += '|';
            wanted += want.records[i].value(f).toStdString();
            wanted += '|';
        }
        if (record != wanted)
            return "record " + std::to_string(i) + " is " + escaped(record) + ", reference " + escaped(wanted);
    }
    return {};
}

} // namespace zorvik::fuzz
