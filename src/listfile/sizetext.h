#pragma once

#include <QString>

#include <cstdint>

namespace zorvik {

/// The size shown for a file: bytes, then KB (/1024), MB (/1024000) and GB
/// (/1024000000), each taking over above its own divisor; MB and GB with one
/// decimal rounded half up. Lengths of 2 GiB and more follow the same rule.
QString sizeText(std::int64_t length);

} // namespace zorvik
