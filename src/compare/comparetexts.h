#pragma once

#include <QString>

#include <array>
#include <cstddef>

/// Texts of the comparison that the window and the command line both say.
namespace zorvik::comparetexts {

/// More pair rows than a comparison is allowed to show.
inline QString tooManyPairs(std::size_t limit)
{
    return QStringLiteral("比較の結果が大きすぎます\r一致する組が %1 を超えるため表示できません").arg(limit);
}

/// The headings of a comparison's pair rows in their order: the window's grid
/// shows them and the command line names its columns so.
inline std::array<QString, 7> pairHeadings()
{
    return {QStringLiteral("No"),        QStringLiteral("ファイル名1"), QStringLiteral("保存場所1"),
            QStringLiteral("ファイル名2"), QStringLiteral("保存場所2"), QStringLiteral("日付"),
            QStringLiteral("CRC")};
}

} // namespace zorvik::comparetexts
