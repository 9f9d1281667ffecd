/*
 * Turns a byte count into its short display text, testing the largest unit first, so the first
 * divisor the length exceeds decides the form.
 */
#include "listfile/sizetext.h"

namespace zorvik {

namespace {

/// length / divisor with one decimal, rounded half up, in exact integer arithmetic.
QString oneDecimal(std::int64_t length, std::int64_t divisor)
{
    // Twice the tenths plus one divisor, halved by the division, rounds half up: 1536000 over
    // 1024000 gives 15, "1.5". The factor 20 could overflow 64 bits.
    const unsigned __int128 tenths = (static_cast<unsigned __int128>(length) * 20 + static_cast<unsigned __int128>(divisor)) / (2 * static_cast<unsigned __int128>(divisor));
    const auto whole = static_cast<std::uint64_t>(tenths / 10);
    const auto decimal = static_cast<unsigned>(tenths % 10);
    return QString::number(whole) + QLatin1Char('.') + QChar(u'0' + decimal);
}

} // namespace

QString sizeText(std::int64_t length)
{
    if (length > 1024000000)
        return oneDecimal(length, 1024000000) + QStringLiteral("GB");
    if (length > 1024000)
        return oneDecimal(length, 1024000) + QStringLiteral("MB");
    // Cut down, not rounded: 2047 gives "1KB".
    if (length > 1024)
        return QString::number(length / 1024) + QStringLiteral("KB");
    return QString::number(length) + QLatin1Char('B');
}

} // namespace zorvik
