#include "fuzzcases.h"

#include "listfile/sizetext.h"

#include <cstring>

namespace zorvik::fuzz {

namespace {

/// length / divisor to one decimal, half up, by long division in 64 bits,
/// a different route from the one the product takes.
std::string oneDecimal(std::int64_t length, std::int64_t divisor)
{
    std::int64_t whole = length / divisor;
    const std::int64_t rest = length % divisor;
    std::int64_t tenth = rest * 10 / divisor; // rest < 1.1e9, so rest * 10 fits
    const std::int64_t left = rest * 10 % divisor;
    if (2 * left >= divisor)
        ++tenth;
    if (tenth == 10) {
        ++whole;
        tenth = 0;
    }
    return std::to_string(whole) + '.' + char('0' + tenth);
}

std::string expectedText(std::int64_t length)
{
    if (length > 1024000000)
        return oneDecimal(length, 1024000000) + "GB";
    if (length > 1024000)
        return oneDecimal(length, 1024000) + "MB";
    if (length > 1024)
        return std::to_string(length / 1024) + "KB";
    return std::to_string(length) + "B";
}

} // namespace

std::string sizeTextCase(Input input)
{
    std::uint64_t raw = 0;
    std::memcpy(&raw, input.data(), std::min(input.size(), sizeof raw));
    // The first byte's top bits pick a range too, so the thresholds are met often.
    std::int64_t length = static_cast<std::int64_t>(raw);
    if (input.size() > sizeof raw) {
        switch (input[sizeof raw] % 4) {
        case 0: length = static_cast<std::int64_t>(raw % 4096); break;
        case 1: length = 1024000 + static_cast<std::int64_t>(raw % 200000) - 100000; break;
        case 2: length = 1024000000 + static_cast<std::int64_t>(raw % 200000000) - 100000000; break;
        default: break;
        }
    }
    const std::string got = sizeText(length).toStdString();
    const std::string want = expectedText(length);
    if (got != want)
        return "sizeText(" + std::to_string(length) + ") gave \"" + got + "\", expected \"" + want + "\"";
    return {};
}

} // namespace zorvik::fuzz
