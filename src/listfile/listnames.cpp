/*
 * Finds where a text ends once characters are taken off its back.
 */
#include "listfile/listnames.h"

namespace zorvik {

std::optional<qsizetype> lengthLessLast(const QString &text, int count)
{
    qsizetype pos = text.size();
    for (int i = 0; i < count; ++i) {
        if (pos == 0)
            return std::nullopt;
        --pos;
        // An unpaired surrogate counts as one character.
        if (pos > 0 && text.at(pos).isLowSurrogate() && text.at(pos - 1).isHighSurrogate())
            --pos;
    }
    return pos;
}

} // namespace zorvik
