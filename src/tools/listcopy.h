#pragma once

#include "listfile/listfilewriter.h"
#include "platform/failure.h"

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

/// Hands every record of `fieldCount` fields of the list at `path` to `take`,
/// in order. A list that ends inside a record gives InputPastEnd after the
/// records before it. The tools read every list through here.
Status readRecords(const QString &path, int fieldCount, const RecordSink &take);

/// The failure a stop asked through the progress becomes.
Failure stoppedByUser();

} // namespace zorvik
