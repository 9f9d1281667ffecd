#pragma once

#include <QString>

#include <optional>

namespace zorvik {

/// Size of `text` less its last `count` characters, counted as code points so
/// that no surrogate pair is ever split; nullopt when it has fewer. A name
/// written without its extension loses four so, and a list's damage log takes
/// the place of the list's own four ("x.csv" → "x.log").
std::optional<qsizetype> lengthLessLast(const QString &text, int count);

} // namespace zorvik
