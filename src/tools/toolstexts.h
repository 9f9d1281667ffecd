#pragma once

#include "listfile/listlayout.h"

#include <QString>

namespace zorvik::tools_text {

inline QString mergeFolderPrompt() { return QStringLiteral("結合元フォルダを選択してください"); }
inline QString mergePattern() { return QStringLiteral("*.csv"); }
inline QString mergedListName() { return QStringLiteral("結合.csv"); }
inline QString mergeDone() { return QStringLiteral("結合完了"); }
inline QString noLists() { return QStringLiteral("ファイルが存在しません"); }
inline QString convertDone() { return QStringLiteral("変換終了"); }
/// A conversion refused, the list left as it was: what the list seems to be
/// beside the layout the conversion reads, and what to do instead.
inline QString convertRefused(const LayoutMismatch &m)
{
    const QString seems = QStringLiteral("このリストは %1 の形式（1行に%2項目）のようです\r")
                              .arg(layoutVersion(m.layout))
                              .arg(m.layoutFields);
    switch (m.layout) {
    case ListLayout::Layout108:
        return seems + QStringLiteral("変換しませんでした。先に「1.08から1.09にコンバート」で変換してください");
    case ListLayout::Layout109:
    case ListLayout::Layout110:
        return seems + QStringLiteral("変換しませんでした。「1.10から1.11にコンバート」で変換してください");
    case ListLayout::Layout111:
    case ListLayout::Current:
        return seems + QStringLiteral("変換の必要はないため、変換しませんでした");
    case ListLayout::OtherCount:
        return QStringLiteral("このリストはどの行も%1項目で、どの形式とも違うため変換しませんでした").arg(m.layoutFields);
    case ListLayout::Uneven: break;
    }
    return QStringLiteral("%1 行目が%2項目で、ほかの行と項目の数が違うため変換しませんでした\r"
                          "ファイル名にカンマや\"が使用されているか、形式の違うリストが混ざっている可能性があります")
        .arg(m.line)
        .arg(m.lineFields);
}
inline QString errorTitle() { return QStringLiteral("エラー"); }
inline QString endTitle() { return QStringLiteral("終了"); }
/// Titles of the progress shown while the work runs.
inline QString mergeWorkTitle() { return QStringLiteral("CSVを結合"); }
inline QString convertWorkTitle() { return QStringLiteral("コンバート"); }

} // namespace zorvik::tools_text
