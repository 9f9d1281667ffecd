#pragma once

#include "listfile/recordstore.h"

#include <cstdint>
#include <vector>

namespace zorvik {

/// The records of `from` that pair with no record of `other` by the
/// comparison's rule (equal, non-empty CrcText and equal SizeText), in list
/// order. A record without a CrcText, or of an empty file, pairs with nothing.
std::vector<std::uint32_t> recordsWithoutPartner(const RecordStore &from, const RecordStore &other);

} // namespace zorvik
