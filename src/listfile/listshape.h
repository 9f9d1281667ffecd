#pragma once

#include <string_view>

namespace zorvik {

/// The line ends a plain list may have: either of CR LF and LF, or CR LF alone (the writers').
enum class LineEnds { Any, CrLf };

/// True when `body` (a list file's bytes behind any BOM) holds only records
/// as the writers make them: each on a line of its own, `fieldCount` quoted
/// fields split by commas, CR LF (or, with LineEnds::Any, LF) after the
/// last, no line feed inside a field, nothing between records, the last
/// line ended too. Such a list's records are its lines, and every reading
/// rule cuts them so. The bytes are looked at 64 at a time.
bool isPlainListShape(std::string_view body, int fieldCount, LineEnds ends = LineEnds::Any);

} // namespace zorvik
