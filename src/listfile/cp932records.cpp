#include "listfile/cp932records.h"

#include <cstring>

namespace zorvik {

/// Where the record that starts at `start` of CP932 list text ends when it
/// is `fields` quoted texts split by commas and ended by CR LF, the shape
/// the writer gives it; npos for any other.
std::size_t writtenRecordEnd(std::string_view text, std::size_t start, int fields)
{
    const char *base = text.data();
    const std::size_t size = text.size();
    std::size_t p = start;
    if (p >= size || base[p] != '"')
        return std::string_view::npos;
    for (int f = 0; f < fields; ++f) {
        const void *close = std::memchr(base + p + 1, '"', size - p - 1);
        if (!close)
            return std::string_view::npos;
        const std::size_t q = std::size_t(static_cast<const char *>(close) - base);
        if (q + 2 >= size)
            return std::string_view::npos;
        if (f + 1 < fields) {
            if (base[q + 1] != ',' || base[q + 2] != '"')
                return std::string_view::npos;
            p = q + 2;
        } else {
            if (base[q + 1] != '\r' || base[q + 2] != '\n')
                return std::string_view::npos;
            return q + 3;
        }
    }
    return std::string_view::npos;
}

} // namespace zorvik
