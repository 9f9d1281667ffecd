#pragma once

#include "listfile/listfilewriter.h"
#include "platform/failure.h"
#include "platform/progress.h"

#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace zorvik {

/// One record as the tools pass it on: its fields in order, each a UTF-8
/// text or absent; the texts stay valid only while the sink runs.
using RecordFields = std::span<const std::optional<std::string_view>>;
/// Takes one record; a failure stops the reading.
using RecordSink = std::function<Status(RecordFields)>;

/// How handing on a list's records ended: done, stopped by the user, or
/// failed (InputPastEnd for a list that ends inside a record, after the
/// records before it were handed on).
struct RecordsCopied {
    WorkEnd end = WorkEnd::Done;
    std::optional<Failure> failure;
};

/// Hands every record of `fieldCount` fields of the list at `path` to `take`,
/// in order, until `cancelled` says the user stopped it. The tools read every list through here.
RecordsCopied readRecords(const QString &path, int fieldCount, const CancelCheck &cancelled, const RecordSink &take);

} // namespace zorvik
