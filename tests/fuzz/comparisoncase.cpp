#include "fuzzcases.h"

#include "listfile/recordstore.h"
#include "compare/pairing.h"

#include <QString>

#include <string>
#include <vector>

namespace zorvik::fuzz {

namespace {

/// Few texts, so that keys meet often; they differ by case, width, a space
/// and a byte, which byte-for-byte keys must keep apart.
constexpr const char *crcTexts[] = {"", "1A2B", "1a2b", "1A2B ", "0", "00", "FFFF", "Ａ", "A", "1A2\xC3\xA9"};
constexpr const char *sizeTexts[] = {"", "10B", "10B ", "1KB", "1kB", "0B", "2.5MB", "10", "１０B", "10B"};

struct Reader {
    Input in;
    std::size_t at = 0;
    bool more() const { return at < in.size(); }
    std::uint8_t next() { return at < in.size() ? in[at++] : 0; }
};

/// A record per input byte or two: the byte picks CrcText and SizeText from
/// the lists above; a byte >= 0xF0 instead takes the texts of an earlier
/// record, so long runs of one key are met too.
std::vector<ListRecord> readRecords(Reader &reader, std::size_t count)
{
    std::vector<ListRecord> records;
    for (std::size_t i = 0; i < count && reader.more(); ++i) {
        const std::uint8_t b = reader.next();
        ListRecord r;
        r.FileName = QString::number(i);
        if (b >= 0xF0 && !records.empty()) {
            const ListRecord &earlier = records[reader.next() % records.size()];
            r.CrcText = earlier.CrcText;
            r.SizeText = earlier.SizeText;
        } else {
            r.CrcText = QString::fromUtf8(crcTexts[b % std::size(crcTexts)]);
            r.SizeText = QString::fromUtf8(sizeTexts[(b / std::size(crcTexts)) % std::size(sizeTexts)]);
        }
        records.push_back(std::move(r));
    }
    return records;
}

} // namespace

/// Input: a byte each for the base list's length and the compared list's
/// (up to 255), one for the row limit (255: none), then the records. The
/// pairs must be the nested loop's exactly: every base record against every
/// compared record with the same non-empty CrcText and the same SizeText,
/// byte for byte, an empty file's ("0B") pairing with nothing, in base order
/// and then compared order; past the limit, the count without rows.
std::string comparisonCase(Input input)
{
    Reader reader{input};
    const std::size_t baseCount = reader.next();
    const std::size_t comparedCount = reader.next();
    const std::uint8_t limitByte = reader.next();
    const std::size_t limit = limitByte == 255 ? maxPairRows : limitByte;
    const std::vector<ListRecord> base = readRecords(reader, baseCount);
    const std::vector<ListRecord> compared = readRecords(reader, comparedCount);

    auto keys = [](const std::vector<ListRecord> &records) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const ListRecord &r : records)
            out.emplace_back(r.CrcText.toStdString(), r.SizeText.toStdString());
        return out;
    };
    const auto baseKeys = keys(base);
    const auto comparedKeys = keys(compared);
    std::vector<ListPair> want;
    for (std::size_t i = 0; i < baseKeys.size(); ++i)
        for (std::size_t j = 0; j < comparedKeys.size(); ++j)
            if (!baseKeys[i].first.empty() && baseKeys[i].second != "0B" && baseKeys[i] == comparedKeys[j])
                want.push_back({std::uint32_t(i), std::uint32_t(j)});

    const auto baseStore = RecordStore::fromRecords(base);
    const auto comparedStore = RecordStore::fromRecords(compared);
    const Pairing got = findPairs(*baseStore, *comparedStore, limit);
    if (got.total != want.size())
        return "total " + std::to_string(got.total) + ", reference " + std::to_string(want.size());
    if (got.tooMany != (want.size() > limit))
        return std::string("tooMany ") + (got.tooMany ? "yes" : "no") + " for " + std::to_string(want.size())
               + " rows, limit " + std::to_string(limit);
    if (got.tooMany) {
        if (!got.pairs.empty())
            return "rows made past the limit";
        return {};
    }
    if (got.pairs.size() != want.size())
        return std::to_string(got.pairs.size()) + " rows, reference " + std::to_string(want.size());
    for (std::size_t k = 0; k < want.size(); ++k)
        if (!(got.pairs[k] == want[k]))
            return "row " + std::to_string(k) + " is " + std::to_string(got.pairs[k].base) + "/"
                   + std::to_string(got.pairs[k].compared) + ", reference " + std::to_string(want[k].base) + "/"
                   + std::to_string(want[k].compared);
    return {};
}

} // namespace zorvik::fuzz
