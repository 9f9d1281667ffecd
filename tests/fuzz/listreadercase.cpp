#include "fuzzcases.h"

#include "listfile/listfilereader.h"
#include "platform/progress.h"
#include "viewer/listloader.h"

#include <QString>

#include <optional>
#include <vector>

namespace zorvik::fuzz {

namespace {

struct Outcome {
    std::vector<ListRecord> records;
    std::optional<FailureNumber> failure;
};

/// The plain reader: the whole file decoded at once, one field after another.
Outcome referenceRead(const QString &path)
{
    Outcome outcome;
    ListFileReader reader;
    if (Status opened = reader.open(path); !opened) {
        outcome.failure = opened.failure().number;
        return outcome;
    }
    while (!reader.AtEnd()) {
        Result<ListRecord> record = reader.ReadListRecord();
        if (!record) {
            outcome.failure = record.failure().number;
            break;
        }
        outcome.records.push_back(std::move(record.value()));
    }
    return outcome;
}

std::string describe(const std::optional<FailureNumber> &failure)
{
    return failure ? std::to_string(int(*failure)) : std::string("none");
}

std::string fieldsText(const ListRecord &r)
{
    return (QStringList{r.DriveLabel, r.FileName, r.SizeText, r.Folder, r.DateText, r.CrcText}.join(u'|'))
        .toStdString();
}

} // namespace

/// Input: one control byte, then the file. Bit 0 of the control byte puts a
/// UTF-8 BOM in front, so both encodings are read; the next bits choose the
/// field count (4, 5, 6) for readers that take one, and are kept in the
/// corpus for them. The bulk reader must give the plain reader's records and
/// failure exactly.
std::string listReaderCase(Input input)
{
    if (input.empty())
        return {};
    const std::uint8_t control = input[0];
    const Input body = input.subspan(1);
    static constexpr std::uint8_t bom[] = {0xEF, 0xBB, 0xBF};
    thread_local MemoryFile file;
    const QString path = QString::fromStdString(file.write(body, (control & 1u) ? Input(bom) : Input()));

    const Outcome want = referenceRead(path);
    NoProgress progress;
    const ListRead got = readListStore(path, progress);

    const std::optional<FailureNumber> gotFailure =
        got.failure ? std::optional<FailureNumber>(got.failure->number) : std::nullopt;
    if (gotFailure != want.failure)
        return "failure " + describe(gotFailure) + ", plain reader " + describe(want.failure);
    if (got.store->count() != want.records.size())
        return std::to_string(got.store->count()) + " records, plain reader "
               + std::to_string(want.records.size());
    for (std::size_t i = 0; i < want.records.size(); ++i) {
        const ListRecord record = got.store->record(i);
        if (!(record == want.records[i]))
            return "record " + std::to_string(i) + " is " + fieldsText(record) + ", plain reader "
                   + fieldsText(want.records[i]);
    }
    return {};
}

} // namespace zorvik::fuzz
