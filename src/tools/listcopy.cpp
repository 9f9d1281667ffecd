#include "tools/listcopy.h"

#include "listfile/listreader.h"

#include <algorithm>
#include <vector>

namespace zorvik {

RecordsCopied readRecords(const QString &path, int fieldCount, const CancelCheck &cancelled, const RecordSink &take)
{
    if (fieldCount < 1)
        return {WorkEnd::Failed, Failure{FailureNumber::InvalidArgument, QStringLiteral("a record has at least one field")}};
    // One list at a time is held: the merge's memory is bounded by its largest list.
    NoProgress quiet;
    const ListRead read = readList(path, fieldCount, quiet);
    const RecordStore &store = *read.store;
    std::vector<std::string_view> views(static_cast<std::size_t>(fieldCount));
    std::vector<std::optional<std::string_view>> fields(views.size());
    for (std::size_t record = 0; record < store.count(); ++record) {
        if (cancelled && cancelled())
            return {WorkEnd::Cancelled, std::nullopt};
        store.fields(record, views);
        std::copy(views.begin(), views.end(), fields.begin());
        if (Status taken = take(fields); !taken)
            return {WorkEnd::Failed, taken.failure()};
    }
    return {read.end, read.failure};
}

} // namespace zorvik
