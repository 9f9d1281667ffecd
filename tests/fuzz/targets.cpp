/*
 * Hands out a table pairing fuzz case names with their functions, static so the returned span
 * stays valid.
 */
#include "fuzzcases.h"

namespace zorvik::fuzz {

std::span<const Target> targets()
{
    static const Target all[] = {
        {"sizetext", sizeTextCase},
        {"crc16", crc16Case},
        {"zipcheck", zipCheckCase},
        {"listreader", listReaderCase},
        {"comparison", comparisonCase},
        {"facts", factsCase},
    };
    return all;
}

} // namespace zorvik::fuzz
