#pragma once

#include "viewer/pairing.h"
#include "viewer/recordstore.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::cli {

/// A list named on the command line: its records read whole, and whether
/// it broke off (the broken-list message or the system's reason was then
/// printed on standard error).
struct ListArgument {
    std::shared_ptr<const RecordStore> store;
    bool whole = false;
};
ListArgument readListArgument(const QString &path);

/// Two lists read whole and their pair rows.
struct PairedLists {
    ListArgument base;
    ListArgument compared;
    Pairing pairing;
};
/// Reads both lists and pairs them; nothing, after its message on standard
/// error, when a list cannot be read whole or the pairs are too many.
std::optional<PairedLists> readAndPair(const QString &basePath, const QString &comparedPath);

/// Writes bytes to standard output as they are.
void writeOut(std::string_view bytes);

/// A field as one tab-separated column: a tab, line end or backslash inside
/// it is written as its escape, so every record stays one line.
void appendEscaped(std::string &line, std::string_view field);

} // namespace zorvik::cli
