#include "tools/listcopy.h"

#include "listfile/listfilereader.h"


#include <algorithm>

#include <vector>


namespace zorvik {

Failure stoppedByUser()
{
    return {FailureNumber::Cancelled, QStringLiteral("stopped by the user")};
}

Status readRecords(const QString &path, int fieldCount, const RecordSink &take)
{
    if (fieldCount < 1)
        return Failure{FailureNumber::InvalidArgument, QStringLiteral("a record has at least one field")};
    ListFileReader reader;
    if (Status opened = reader.open(path); !opened)
        return opened;
    std::vector<std::string_view> texts;
    std::vector<std::optional<std::string_view>> fields(static_cast<std::size_t>(fieldCount));
    while (!reader.AtEnd()) {
        if (Status read = reader.ReadRecordText(fieldCount, texts); !read)
            return read;
        std::copy(texts.begin(), texts.end(), fields.begin());
        if (Status taken = take(fields); !taken)
            return taken;
    }
    return {};
}

} // namespace zorvik
