#include "compare/factsahead.h"

#include "listfile/listfiletexts.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace zorvik {

namespace {

/// The `records=N` of a facts file's heading line; nothing when the file
/// is not there or its heading does not say (the full reading then tells why).
std::optional<std::size_t> announcedRecords(const QString &factsPath, bool &present)
{
    QFile file(factsPath);
    present = file.exists();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    constexpr qint64 headingLimit = 64 * 1024;
    const QByteArray head = file.read(headingLimit);
    const qsizetype end = head.indexOf('\n');
    const std::string_view heading(head.constData(), std::size_t(end < 0 ? head.size() : end));
    constexpr std::string_view key = " records=";
    const std::size_t at = heading.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::size_t count = 0;
    const char *first = heading.data() + at + key.size();
    const auto [ptr, ec] = std::from_chars(first, heading.data() + heading.size(), count);
    if (ec != std::errc() || ptr == first)
        return std::nullopt;
    return count;
}

} // namespace

LoadedFacts loadFactsAhead(const QString &listPath)
{
    bool present = false;
    const std::optional<std::size_t> count = announcedRecords(factsPathFor(listPath), present);
    if (!present)
        return {};
    // The reader's bound on the file's size follows the count it is given: a
    // heading may not claim more records than the list's bytes can hold
    // (a record is at least six empty quoted fields and a line end).
    constexpr std::size_t shortestRecord = 19;
    const std::size_t most = std::size_t(QFileInfo(listPath).size()) / shortestRecord + 1;
    // A heading that says no count is read in full all the same, for the reader's own reason.
    return loadFactsBeside(listPath, std::min(count.value_or(0), most));
}

LoadedFacts settleFactsAhead(LoadedFacts facts, const QString &listPath, std::size_t recordCount)
{
    if (!facts.matching() || facts.table->records.size() == recordCount)
        return facts;
    const std::size_t held = facts.table->records.size();
    LoadedFacts ignored;
    ignored.state = FactsState::Ignored;
    ignored.message = factsRecordCountMessage(QFileInfo(factsPathFor(listPath)).fileName(), held, recordCount);
    return ignored;
}

} // namespace zorvik
