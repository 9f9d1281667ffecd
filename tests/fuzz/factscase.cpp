#include "fuzzcases.h"

#include "listfile/factsfile.h"

#include <string>
#include <string_view>

namespace zorvik::fuzz {

/// Input: a facts file's text. The reader must answer it without a crash
/// or an allocation the text cannot pay for, and whatever it accepts must
/// come back the same through the writer's text and the reader again.
std::string factsCase(Input input)
{
    const std::string_view text(reinterpret_cast<const char *>(input.data()), input.size());
    constexpr std::size_t maxRecords = 1000;
    Result<FactsTable> parsed = parseFacts(text, maxRecords);
    if (!parsed) {
        if (parsed.failure().reason.isEmpty())
            return "a refused text gave no reason";
        return {};
    }
    if (parsed->records.size() > maxRecords)
        return "more records than allowed were accepted";
    const QByteArray written = factsText(*parsed);
    Result<FactsTable> again = parseFacts(std::string_view(written.constData(), std::size_t(written.size())), maxRecords);
    if (!again)
        return "the text written from an accepted table is refused: " + again.failure().reason.toStdString();
    if (!(again->options == parsed->options) || !(again->list == parsed->list) ||
        again->records != parsed->records)
        return "an accepted table does not come back the same through its text";
    return {};
}

} // namespace zorvik::fuzz
