#pragma once

#include "compare/pairing.h"

#include <QString>

#include <array>
#include <cstddef>

/// Texts of the comparison that the window and the command line both say.
namespace zorvik::comparetexts {

/// More pair rows than a comparison is allowed to show.
inline QString tooManyPairs(std::size_t limit)
{
    return QStringLiteral("比較の結果が大きすぎます。\r一致する組が %1 を超えるため表示できません。").arg(limit);
}

/// The headings of a comparison's pair rows in their order: the window's grid
/// shows them and the command line names its columns so.
inline std::array<QString, 8> pairHeadings()
{
    return {QStringLiteral("No"),        QStringLiteral("ファイル名1"), QStringLiteral("保存場所1"),
            QStringLiteral("ファイル名2"), QStringLiteral("保存場所2"), QStringLiteral("日付"),
            QStringLiteral("CRC"),       QStringLiteral("内容の一致")};
}

/// How sure a pair is, as the window shows it.
inline QString certaintyText(PairCertainty certainty)
{
    switch (certainty) {
    case PairCertainty::SameByHash: return QStringLiteral("同じ（ハッシュ）");
    case PairCertainty::SameOnDisk: return QStringLiteral("同じ（ディスク）");
    case PairCertainty::Unconfirmed: return QStringLiteral("未確認");
    case PairCertainty::DifferentOnDisk: return QStringLiteral("異なる（ディスク）");
    }
    return {};
}

/// A facts file beside a list that was not used: the reason, and that the pairs go by the list's texts.
inline QString factsIgnored(const QString &reason)
{
    return reason + QStringLiteral("\rリストの CRC とサイズの表示だけで組を作ります。");
}

} // namespace zorvik::comparetexts
