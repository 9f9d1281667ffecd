#pragma once

#include <QString>

namespace zorvik::tools_text {

inline QString mergeFolderPrompt() { return QStringLiteral("結合元フォルダを選択してください"); }
inline QString mergePattern() { return QStringLiteral("*.csv"); }
inline QString mergedListName() { return QStringLiteral("結合.csv"); }
inline QString mergeDone() { return QStringLiteral("結合完了"); }
inline QString noLists() { return QStringLiteral("ファイルが存在しません"); }
inline QString convertDone() { return QStringLiteral("変換終了"); }
inline QString errorTitle() { return QStringLiteral("エラー"); }
inline QString endTitle() { return QStringLiteral("終了"); }
/// Titles of the progress shown while the work runs.
inline QString mergeWorkTitle() { return QStringLiteral("CSVを結合"); }
inline QString convertWorkTitle() { return QStringLiteral("コンバート"); }

} // namespace zorvik::tools_text
