#pragma once

#include "listfile/listlayout.h"
#include "platform/texts.h"

#include <QString>

namespace zorvik::tools_text {

inline QString mergeFolderPrompt() { return QStringLiteral("結合元フォルダを選択してください"); }
inline QString mergePattern() { return QStringLiteral("*.csv"); }
inline QString mergedListName() { return QStringLiteral("結合.csv"); }
inline QString mergeDone() { return QStringLiteral("結合完了"); }
/// The merge's closing line under 結合完了: what went into the merged list.
inline QString mergedCounts(int lists, qint64 records)
{
    return QStringLiteral("リスト%1個の%2件を結合しました。").arg(lists).arg(records);
}
inline QString noLists() { return common_text::noFiles(); }
inline QString convertDone() { return QStringLiteral("変換終了"); }
/// Added to a closing message: records left out because a field holds a double quote.
inline QString recordsLeftOut(qsizetype count)
{
    return common_text::unnamableLeftOut(count);
}
/// Added to the merge's closing message when some lists have facts files and
/// `count` have none of their own (none, or one that no longer belongs to
/// them), so the merged list has none.
inline QString listsWithoutFacts(qsizetype count)
{
    return QStringLiteral("詳細情報ファイル（.facts）の無いリストが%1個あるため、結合したリストの詳細情報ファイルは作りませんでした。")
        .arg(count);
}
/// Added to the merge's closing message: the merged list is in place, its facts file could not be written.
inline QString factsNotWritten(const QString &reason)
{
    return QStringLiteral("結合したリストの詳細情報ファイル（.facts）は書き込めませんでした。\r%1").arg(reason);
}
/// Added to the merge's closing message: "*.csv" links that lead to no file.
inline QString brokenLinksLeftOut(qsizetype count)
{
    return QStringLiteral("リンク先の無いリスト%1個は除きました。").arg(count);
}
/// A list of the folder that stopped the merge.
inline QString listUnreadable(const QString &list, const QString &why)
{
    return QStringLiteral("リストを読めません。\r%1\r%2").arg(list, why);
}
/// What is wrong with a list that ends inside a record.
inline QString listEndsInsideRecord()
{
    return QStringLiteral("レコードの途中で終わっています（古い形式のリストかもしれません）。");
}
/// A conversion refused, the list left as it was: what the list seems to be
/// beside the layout the conversion reads, and what to do instead.
inline QString convertRefused(const LayoutMismatch &m)
{
    const QString seems = QStringLiteral("このリストは %1 の形式（1行に%2項目）のようです。\r")
                              .arg(layoutVersion(m.layout))
                              .arg(m.layoutFields);
    switch (m.layout) {
    case ListLayout::Layout108:
        return seems + QStringLiteral("変換しませんでした。先に「1.08から1.09にコンバート」で変換してください。");
    case ListLayout::Layout109:
    case ListLayout::Layout110:
        return seems + QStringLiteral("変換しませんでした。「1.10から1.11にコンバート」で変換してください。");
    case ListLayout::Layout111:
    case ListLayout::Current:
        return seems + QStringLiteral("変換の必要はないため、変換しませんでした。");
    case ListLayout::OtherCount:
        return QStringLiteral("このリストはどの行も%1項目で、どの形式とも違うため変換しませんでした。").arg(m.layoutFields);
    case ListLayout::Uneven: break;
    }
    return QStringLiteral("%1 行目が%2項目で、ほかの行と項目の数が違うため変換しませんでした。\r"
                          "ファイル名にカンマや\"が使用されているか、形式の違うリストが混ざっている可能性があります。")
        .arg(m.line)
        .arg(m.lineFields);
}
/// What is wrong with a list of the folder whose lines are no records of six
/// fields: the layout it seems to have, which the conversions bring up first.
inline QString listOfOtherLayout(const LayoutMismatch &m)
{
    if (m.layout == ListLayout::Uneven)
        return QStringLiteral("%1 行目が%2項目で、ほかの行と項目の数が違います。").arg(m.line).arg(m.lineFields);
    if (m.layout == ListLayout::OtherCount)
        return QStringLiteral("どの行も%1項目で、どの形式とも違います。").arg(m.layoutFields);
    return QStringLiteral("このリストは %1 の形式（1行に%2項目）のようです。先にコンバートしてください。")
        .arg(layoutVersion(m.layout))
        .arg(m.layoutFields);
}
/// Titles of the progress shown while the work runs.
inline QString mergeWorkTitle() { return QStringLiteral("CSVを結合"); }
inline QString convertWorkTitle() { return QStringLiteral("コンバート"); }

} // namespace zorvik::tools_text
