#pragma once

#include <QString>

namespace zorvik::tools_text {

inline QString mergeFolderPrompt() { return QStringLiteral("結合元フォルダを選択してください"); }
inline QString mergePattern() { return QStringLiteral("*.csv"); }
inline QString mergedListName() { return QStringLiteral("結合.csv"); }
inline QString mergeDone() { return QStringLiteral("結合完了"); }
inline QString noLists() { return QStringLiteral("ファイルが存在しません"); }
inline QString convertDone() { return QStringLiteral("変換終了"); }
/// Added to a closing message: records left out because a field holds a double quote.
inline QString recordsLeftOut(qsizetype count)
{
    return QStringLiteral("名前をリストに書けないファイル%1個は除きました").arg(count);
}
/// Added to the merge's closing message: "*.csv" links that lead to no file.
inline QString brokenLinksLeftOut(qsizetype count)
{
    return QStringLiteral("リンク先の無いリスト%1個は除きました").arg(count);
}
/// A list of the folder that stopped the merge.
inline QString listUnreadable(const QString &list, const QString &why)
{
    return QStringLiteral("リストを読めません\r%1\r%2").arg(list, why);
}
/// What is wrong with a list that ends inside a record.
inline QString listEndsInsideRecord()
{
    return QStringLiteral("レコードの途中で終わっています（古い形式のリストかもしれません）");
}
inline QString errorTitle() { return QStringLiteral("エラー"); }
inline QString endTitle() { return QStringLiteral("終了"); }
/// Titles of the progress shown while the work runs.
inline QString mergeWorkTitle() { return QStringLiteral("CSVを結合"); }
inline QString convertWorkTitle() { return QStringLiteral("コンバート"); }

} // namespace zorvik::tools_text
