#pragma once

#include "listfile/listrecord.h"

#include <QString>
#include <QStringList>

#include <cstddef>

namespace zorvik::viewertexts {

inline QString errorTitle() { return brokenListTitle(); }
inline QString loadingTitle() { return QStringLiteral("読み込み"); }
inline QString searchPrompt() { return QStringLiteral("検索文字列を入力してください"); }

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

inline QString verifyTitle() { return QStringLiteral("照合"); }
inline QString verifyNoList() { return QStringLiteral("照合するリストを読み込んでください"); }
/// Asked before a verification: Yes looks at the list's own folders, No asks for the folder to look in.
inline QString verifyInPlaceQuestion(const QString &commonFolder)
{
    return QStringLiteral("リストの保存場所「%1」で照合しますか？\r「いいえ」を選ぶと、照合するフォルダを選べます")
        .arg(commonFolder);
}
inline QString verifyFolderCaption(const QString &commonFolder)
{
    return QStringLiteral("「%1」に当たるフォルダを選んでください").arg(commonFolder);
}
inline QString verifyUnchanged() { return QStringLiteral("一致"); }
/// The changed fields, named by their headings.
inline QString verifyChanged(const QStringList &fields)
{
    return QStringLiteral("変更（%1）").arg(fields.join(QStringLiteral("・")));
}
inline QString verifyMissing() { return QStringLiteral("欠落"); }
inline QString verifyNew() { return QStringLiteral("新規"); }
inline QString verifyUnreadable() { return QStringLiteral("読取不可"); }
/// Follows the row count in panel 1; an unreadable count only when there is one.
inline QString verifyCounts(std::size_t unchanged, std::size_t changed, std::size_t missing, std::size_t added,
                            std::size_t unreadable)
{
    QString text = QStringLiteral("　一致 %1・変更 %2・欠落 %3・新規 %4").arg(unchanged).arg(changed).arg(missing).arg(added);
    if (unreadable > 0)
        text += QStringLiteral("・読取不可 %1").arg(unreadable);
    return text;
}

} // namespace zorvik::viewertexts
