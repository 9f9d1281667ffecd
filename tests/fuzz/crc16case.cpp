#include "fuzzcases.h"

#include "platform/crc16.h"

#include <cstdio>

namespace zorvik::fuzz {

namespace {

/// CRC-16/ARC one bit at a time: the definition itself, sharing no table with the product.
std::uint16_t bitwiseCrc(Input data, std::uint16_t crc)
{
    for (const std::uint8_t byte : data) {
        crc = static_cast<std::uint16_t>(crc ^ byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 1u) ? (crc >> 1) ^ 0xA001u : crc >> 1);
    }
    return crc;
}

std::string hex(std::uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%X", unsigned(value));
    return text;
}

} // namespace

/// Input: two bytes of starting value, one byte of split point, then the data.
/// Every kernel must agree with the bitwise sum over the whole data, summed
/// in one go and in two pieces cut at the split point (so unaligned starts and
/// every tail length are reached).
std::string crc16Case(Input input)
{
    if (input.size() < 3)
        return {};
    const auto start = static_cast<std::uint16_t>(input[0] | (input[1] << 8));
    const Input data = input.subspan(3);
    const std::size_t split = data.empty() ? 0 : input[2] % (data.size() + 1);
    const std::uint16_t want = bitwiseCrc(data, start);

    if (const std::uint16_t got = crc16ArcReference(data.data(), data.size(), start); got != want)
        return "table reference gave " + hex(got) + ", bitwise " + hex(want);
    if (const std::uint16_t got = crc16Arc(data.data(), data.size(), start); got != want)
        return std::string("crc16Arc (") + crc16ArcImplementation() + ") gave " + hex(got) + ", bitwise " + hex(want);
    for (const Crc16Kernel &kernel : crc16ArcKernels()) {
        const std::uint16_t whole = kernel.compute(data.data(), data.size(), start);
        const std::uint16_t first = kernel.compute(data.data(), split, start);
        const std::uint16_t pieces = kernel.compute(data.data() + split, data.size() - split, first);
        if (whole != want || pieces != want)
            return std::string(kernel.name) + " gave " + hex(whole) + " whole and " + hex(pieces) + " split at "
                   + std::to_string(split) + " of " + std::to_string(data.size()) + ", bitwise " + hex(want);
    }
    if (const std::string text = crcText(want).toStdString(); text != hex(want))
        return "crcText gave \"" + text + "\" for " + hex(want);
    return {};
}

} // namespace zorvik::fuzz
