#pragma once

#include <QString>

#include <cstddef>

/// Texts of the comparison that the window and the command line both say.
namespace zorvik::comparetexts {

/// More pair rows than a comparison is allowed to show.
inline QString tooManyPairs(std::size_t limit)
{
    return QStringLiteral("比較の結果が大きすぎます\r一致する組が %1 を超えるため表示できません").arg(limit);
}

} // namespace zorvik::comparetexts
