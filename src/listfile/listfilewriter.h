#pragma once

#include "platform/failure.h"
#include "listfile/listrecord.h"

#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace zorvik {

/// Writes list files and logs: every field between double quotes, a comma
/// between fields, CR LF after the last; an absent field is written as
/// nothing. The file is CP932 while every text fits; at the first text that
/// does not, what was written is rewritten as UTF-8 with a BOM and writing
/// goes on in UTF-8, so no name is ever lost. Output is buffered; the first
/// failed write (a full disk) is reported by that call and every later one.
class ListFileWriter {
public:
    ListFileWriter();
    ~ListFileWriter(); ///< closes
    ListFileWriter(const ListFileWriter &) = delete;
    ListFileWriter &operator=(const ListFileWriter &) = delete;

    /// Creates the file, or empties an existing one.
    Status open(const QString &path);
    Status WriteRecord(std::span<const std::optional<QString>> fields);
    /// The same from UTF-8 texts (well-formed, as a reader gives them), so
    /// copied fields need no QString on the way.
    Status WriteRecord(std::span<const std::optional<std::string_view>> utf8Fields);
    Status WriteRecord(const ListRecord &record);
    /// A log line: one text field.
    Status WriteLine(const QString &text);
    /// Flushes and closes; safe to call twice.
    Status close();
    bool isOpen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zorvik
