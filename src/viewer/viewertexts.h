#pragma once

#include "listfile/listrecord.h"

#include <QString>

#include <cstddef>

namespace zorvik::viewertexts {

inline QString errorTitle() { return brokenListTitle(); }
inline QString loadingTitle() { return QStringLiteral("読み込み"); }
inline QString searchPrompt() { return QStringLiteral("検索文字列を入力してください"); }

inline QString searchMenu() { return QStringLiteral("検索(&S)"); }
inline QString ignoreCaseOption() { return QStringLiteral("大文字と小文字を区別しない(&C)"); }
inline QString ignoreWidthOption() { return QStringLiteral("全角と半角を区別しない(&W)"); }
inline QString ignoreKanaOption() { return QStringLiteral("ひらがなとカタカナを区別しない(&K)"); }
inline QString wildcardsOption() { return QStringLiteral("ワイルドカード（* と ?）を使う(&D)"); }
inline QString findInListsItem() { return QStringLiteral("フォルダのすべてのリストから検索(&F)..."); }
inline QString openFoundListItem() { return QStringLiteral("このリストを開く(&O)"); }
inline QString chooseFindFolder() { return QStringLiteral("検索するリストのあるフォルダを選んでください"); }
inline QString findingTitle() { return QStringLiteral("検索"); }
inline QString folderUnreadable(const QString &reason)
{
    return QStringLiteral("フォルダを読めません\r%1").arg(reason);
}
/// The lists of a find that were not read to their end, one a line; their
/// records read whole were searched.
inline QString listsNotReadWhole(const QString &names)
{
    return QStringLiteral("次のリストは最後まで読めませんでした（読めた所までを検索しました）\r%1").arg(names);
}

inline QString fileMissingOrNoExtension() { return QStringLiteral("ファイルが無いか、拡張子リストではありません"); }
inline QString oneFileRenamed()
{
    return QStringLiteral("ファイル名を変更しました") + QStringLiteral("リストは再度、作製し直してください");
}
inline QString oneFileRenamedTitle() { return QStringLiteral("変更"); }

inline QString chooseBaseList() { return QStringLiteral("比較元リストを開いてください"); }
inline QString chooseComparedList() { return QStringLiteral("比較するリストを開いてください"); }
inline QString comparingTitle() { return QStringLiteral("比較"); }
/// More pair rows than the grid is allowed to hold.
inline QString tooManyPairs(std::size_t limit)
{
    return QStringLiteral("比較の結果が大きすぎます\r一致する組が %1 を超えるため表示できません").arg(limit);
}

inline QString renamePairsWarning() { return QStringLiteral("ファイル名1の名前を、ファイル名2の名前に変更します"); }
inline QString renamePairsWarningTitle() { return QStringLiteral("警告"); }
inline QString fileMissing() { return QStringLiteral("ファイルがありません"); }
inline QString pairsRenamed() { return QStringLiteral("ファイル名を変更しました"); }
inline QString pairsRenamedTitle() { return QStringLiteral("完了"); }
/// A name from a list that would take the rename out of its folder, or names no
/// file; rows are numbered from 1 for the reader, as the grid numbers them.
inline QString refusedName(std::size_t rowNumber, const QString &name)
{
    return QStringLiteral("%1 行目のファイル名「%2」は使えません\r名前を変更せずに終了します").arg(rowNumber).arg(name);
}

} // namespace zorvik::viewertexts
