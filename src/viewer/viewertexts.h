#pragma once

#include "listfile/listlayout.h"
#include "listfile/listfiletexts.h"
#include "listfile/listrecord.h"
#include "platform/dialogs.h"
#include "compare/renameplan.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <QStringList>

#include <array>
#include <cstddef>

namespace zorvik::viewertexts {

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
inline QString fileMenu() { return QStringLiteral("ファイル(&F)"); }
inline QString openListItem() { return QStringLiteral("リストを開く(&O)..."); }
inline QString recentListsMenu() { return QStringLiteral("最近使ったリスト(&R)"); }
inline QString noRecentLists() { return QStringLiteral("（なし）"); }
inline QString filterPlaceholder() { return QStringLiteral("名前で絞り込み (Ctrl+F)"); }
inline QString folderUnreadable(const QString &reason)
{
    return QStringLiteral("フォルダを読めません。\r%1").arg(reason);
}
/// The lists of a find that were not read to their end, one a line; their
/// records read whole were searched.
inline QString listsNotReadWhole(const QString &names)
{
    return QStringLiteral("次のリストは最後まで読めませんでした（読めた所までを検索しました）。\r%1").arg(names);
}

inline QString fileMissingOrNoExtension() { return QStringLiteral("ファイルが無いか、拡張子リストではありません"); }
inline QString pairsRenamed() { return QStringLiteral("ファイル名を変更しました"); }
/// The one-file rename says the pairs' words, then that the list is out of date.
inline QString oneFileRenamed()
{
    return pairsRenamed() + QStringLiteral("リストは再度、作製し直してください");
}
inline QString oneFileRenamedTitle() { return QStringLiteral("変更"); }
/// Why the one-file rename refused the typed name, or failed.
inline QString newNameEmpty() { return QStringLiteral("新しいファイル名を入力してください。"); }
inline QString newNameRefused()
{
    return QStringLiteral("新しいファイル名に「/」を含む名前や「.」「..」は使えません（同じ保存場所の中でだけ変更できます）。");
}
inline QString newNameTooLong() { return QStringLiteral("新しいファイル名が長すぎます。"); }
inline QString newNameTaken(const QString &name)
{
    return QStringLiteral("同じ名前のファイルが既にあります。\r%1").arg(name);
}
inline QString oneFileNotRenamed(const QString &reason)
{
    return QStringLiteral("ファイル名を変更できませんでした。\r%1").arg(reason);
}

inline QString chooseBaseList() { return QStringLiteral("比較元リストを開いてください"); }
inline QString chooseComparedList() { return QStringLiteral("比較するリストを開いてください"); }

inline QString renamePairsWarning() { return QStringLiteral("ファイル名1の名前を、ファイル名2の名前に変更します"); }
inline QString renamePairsWarningTitle() { return QStringLiteral("警告"); }
inline QString pairsRenamedTitle() { return QStringLiteral("完了"); }
/// A run that could not make every rename says how many it made and how many it left.
inline QString renamesLeft(std::size_t made, std::size_t left)
{
    return QStringLiteral("%1 件を変更し、変更できない %2 件は変更しませんでした。").arg(made).arg(left);
}
inline QString renamesUndone() { return QStringLiteral("ファイル名を元に戻しました。"); }
/// The undo file could not be made, so nothing was renamed.
inline QString undoNotStarted(const QString &reason)
{
    return QStringLiteral("元に戻すためのファイルを書き込めないため、名前を変更しませんでした。\r%1").arg(reason);
}
/// The undo file stopped taking records part way: the renames it holds were made, no others.
inline QString undoStopped(const QString &reason)
{
    return QStringLiteral("元に戻すためのファイルに書き込めなくなったため、残りの名前を変更しませんでした。\r%1").arg(reason);
}
inline QString undoNotRead(const QString &reason)
{
    return QStringLiteral("元に戻すためのファイルを読み込めません。\r%1").arg(reason);
}
inline FileDialogRequest undoFileDialogRequest()
{
    return {QStringLiteral("元に戻すファイル (*.undo)"), QStringLiteral("undo"), QString()};
}

inline QString renamePreviewTitle() { return QStringLiteral("名前の変更の確認"); }
inline QString undoPreviewTitle() { return QStringLiteral("名前を元に戻す確認"); }
inline QString previewSummary(std::size_t ready, std::size_t marked, std::size_t unchanged, std::size_t duplicate = 0)
{
    QString text = QStringLiteral("変更する: %1 件　変更できない: %2 件（変更せずに飛ばします）").arg(ready).arg(marked);
    if (unchanged > 0)
        text += QStringLiteral("　名前が同じ: %1 件").arg(unchanged);
    if (duplicate > 0)
        text += QStringLiteral("　重複: %1 件").arg(duplicate);
    return text;
}
/// The preview's check box that hides the rows that will not be renamed.
inline QString previewReadyOnly() { return QStringLiteral("変更する行だけを表示"); }
inline QString previewStart() { return QStringLiteral("変更を開始"); }
inline QString previewCancel() { return QStringLiteral("キャンセル"); }
inline QString previewHeading(int column)
{
    static const char16_t *const headings[] = {u"No", u"変更前の名前", u"変更後の名前", u"保存場所", u"状態"};
    return QString::fromUtf16(headings[column]);
}
inline constexpr int previewColumnCount = 5;
/// A Ready row made only after the row (numbered from 1) that frees its new name.
inline QString readyAfter(std::size_t rowNumber) { return QStringLiteral("変更します（%1 行目の後）").arg(rowNumber); }
/// An undo row whose file never took the later name: nothing to put back.
inline QString neverRenamed() { return QStringLiteral("元の名前のままです（変更されていません）"); }
inline QString confirmTitle() { return QStringLiteral("内容の確認"); }
/// Asked before the unconfirmed pairs' files are compared: Yes reads the compared files at the list's folders.
inline QString confirmInPlaceQuestion(const QString &commonFolder)
{
    return QStringLiteral("比較するリストのファイルを保存場所「%1」で読みますか？\r「いいえ」を選ぶと、読むフォルダを選べます。")
        .arg(commonFolder);
}
/// Pairs whose files could not be read stay unconfirmed.
inline QString pairsUnreachable(std::size_t count, const QString &names)
{
    return QStringLiteral("%1 組のファイルを読めないため、内容未確認のままです。\r%2").arg(count).arg(names);
}
/// The preview's button that compares the unconfirmed pairs' files.
inline QString previewConfirm() { return QStringLiteral("ディスクで内容を確認"); }
/// An unconfirmed row, ticked or not.
inline QString unconfirmedMark() { return QStringLiteral("内容未確認（CRC-16のみ一致）"); }
/// An unconfirmed row the user ticked: renamed all the same.
inline QString tickedUnconfirmed() { return QStringLiteral("変更します（内容未確認、チェックあり）"); }
/// What the preview says of each row.
inline QString markText(RenameMark mark)
{
    switch (mark) {
    case RenameMark::Ready: return QStringLiteral("変更します");
    case RenameMark::RefusedName: return QStringLiteral("使えない名前です");
    case RenameMark::Unchanged: return QStringLiteral("名前が同じです");
    case RenameMark::ContentDiffers: return QStringLiteral("内容が異なります（ディスクで比較）");
    case RenameMark::Unconfirmed: return unconfirmedMark();
    case RenameMark::SameSource: return QStringLiteral("同じファイルを変更する行がほかにあります");
    case RenameMark::SameTarget: return QStringLiteral("同じ名前に変更する行がほかにあります");
    case RenameMark::SourceMissing: return QStringLiteral("ファイルがありません");
    case RenameMark::TargetExists: return QStringLiteral("変更後の名前のファイルがあります");
    case RenameMark::Cycle: return QStringLiteral("名前の入れ替え（循環）になります");
    case RenameMark::Duplicate: return QStringLiteral("ほかの行と同じ変更です（その行で変更します）");
    }
    return {};
}

/// The status bar's counts of a comparison's certainties, after the count of pairs.
inline QString pairCounts(std::size_t byHash, std::size_t onDisk, std::size_t unconfirmed, std::size_t different)
{
    QString text = QStringLiteral("　ハッシュで一致 %1・ディスクで一致 %2・未確認 %3").arg(byHash).arg(onDisk).arg(unconfirmed);
    if (different > 0)
        text += QStringLiteral("・内容が異なる %1").arg(different);
    return text;
}

inline QString compareMenu() { return QStringLiteral("比較(&C)"); }
inline QString onlyInBaseItem() { return QStringLiteral("比較元のリストだけにあるファイル(&B)"); }
inline QString onlyInOtherItem() { return QStringLiteral("比較するリストだけにあるファイル(&O)"); }
inline QString undoRenameItem() { return QStringLiteral("名前の変更を元に戻す(&U)..."); }

inline QString verifyNoList() { return QStringLiteral("照合するリストを読み込んでください。"); }
/// Asked before a verification: Yes looks at the list's own folders, No asks for the folder to look in.
inline QString verifyInPlaceQuestion(const QString &commonFolder)
{
    return QStringLiteral("リストの保存場所「%1」で照合しますか？\r「いいえ」を選ぶと、照合するフォルダを選べます。")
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
/// Same exact size and time as the facts file holds, other content.
inline QString verifyDamaged() { return QStringLiteral("破損（内容のみ相違）"); }
/// Gone from its place, its exact content found as a new file.
inline QString verifyMoved() { return QStringLiteral("移動"); }
/// No facts file: only the list's rounded size, date and CRC agree.
inline QString verifyTextsMatch() { return QStringLiteral("表記のみ一致"); }
/// Follows the counts: the statuses only a list with facts, or one without, can have.
inline QString verifyFactsCounts(std::size_t textsMatch, std::size_t damaged, std::size_t moved)
{
    QString text;
    if (textsMatch > 0)
        text += QStringLiteral("・表記のみ一致 %1").arg(textsMatch);
    if (damaged > 0)
        text += QStringLiteral("・破損 %1").arg(damaged);
    if (moved > 0)
        text += QStringLiteral("・移動 %1").arg(moved);
    return text;
}
/// After a verification: why the files and folders it could not look at could not be read.
inline QString verifyNotRead(const QString &reasons)
{
    return QStringLiteral("次のファイルやフォルダは読めませんでした。\r%1").arg(reasons);
}
/// Follows the counts when files were left out, as the write-out leaves them out.
inline QString verifyLeftOut(std::size_t leftOut)
{
    return QStringLiteral("・リストに書けない名前のため除外 %1").arg(leftOut);
}
/// Follows the row count in panel 1; an unreadable count only when there is one.
inline QString updateTip() { return QStringLiteral("リストを更新（変わったファイルだけ読み直す）"); }
inline QString updateButton() { return QStringLiteral("更新"); }
inline QString updateNoList() { return QStringLiteral("更新するリストを読み込んでください。"); }
inline QString updateAdded() { return QStringLiteral("追加"); }
inline QString updateChanged() { return QStringLiteral("変更"); }
inline QString updateRemoved() { return QStringLiteral("削除"); }
inline QString updateCounts(std::size_t added, std::size_t changed, std::size_t removed, std::size_t unchanged,
                            std::size_t read)
{
    return QStringLiteral("　追加 %1・変更 %2・削除 %3・そのまま %4（読んだファイル %5）")
        .arg(added)
        .arg(changed)
        .arg(removed)
        .arg(unchanged)
        .arg(read);
}
inline QString verifyCounts(std::size_t unchanged, std::size_t changed, std::size_t missing, std::size_t added,
                            std::size_t unreadable)
{
    QString text = QStringLiteral("　一致 %1・変更 %2・欠落 %3・新規 %4").arg(unchanged).arg(changed).arg(missing).arg(added);
    if (unreadable > 0)
        text += QStringLiteral("・読取不可 %1").arg(unreadable);
    return text;
}

/// Ends the names of the lists a search found nothing in, when there are more than it names.
inline QString moreLists(qsizetype count) { return QStringLiteral("ほか %1 個").arg(count); }
/// The headings of the grid's columns for the records of lists, after a first
/// heading that says what the row is (its number, its list, its status).
inline std::array<QString, 7> recordHeadings(const QString &first)
{
    return {first,
            QStringLiteral("Drive/ラベル名"),
            QStringLiteral("ファイル名"),
            QStringLiteral("サイズ"),
            QStringLiteral("保存場所"),
            QStringLiteral("日付"),
            QStringLiteral("CRC")};
}
inline QString listHeading() { return QStringLiteral("リスト"); }
/// The copies view: its item in the 比較 menu, its question and title, its column and rows' marks.
inline QString copiesItem() { return QStringLiteral("フォルダ内の全リストの重複ファイル(&D)..."); }
inline QString chooseCopiesFolder() { return QStringLiteral("重複を探すリストのあるフォルダを選んでください"); }
inline QString copiesTitle() { return QStringLiteral("重複ファイル"); }
inline QString certaintyHeading() { return QStringLiteral("確かさ"); }
inline QString sameByHash() { return QStringLiteral("ハッシュで同一"); }
inline QString unconfirmedCopy() { return QStringLiteral("内容未確認（CRC・サイズのみ）"); }
/// A copied folder's row, and the row of the folder it copies.
inline QString copiedFolderMark(std::uint32_t files) { return QStringLiteral("複製フォルダ（%1 ファイル）").arg(files); }
inline QString originalFolderMark() { return QStringLiteral("複製元のフォルダ"); }
/// The status bar's counts of the copies view.
inline QString copiesCounts(std::size_t groups, std::size_t copies, std::size_t byHash, std::size_t folders)
{
    return QStringLiteral("%1 組・%2 個の重複（ハッシュで同一 %3・未確認 %4）・複製フォルダ %5")
        .arg(groups)
        .arg(copies)
        .arg(byHash)
        .arg(copies - byHash)
        .arg(folders);
}
inline QString statusHeading() { return QStringLiteral("状態"); }
/// The tool buttons show only pictures: each says what it does when the pointer rests on it.
inline QString loadTip() { return QStringLiteral("リスト（CSVファイル）を読み込みます"); }
inline QString searchTip() { return QStringLiteral("ファイル名を検索します"); }
inline QString copyTip() { return QStringLiteral("選択したセルの文字をクリップボードにコピーします"); }
inline QString ascendingTip() { return QStringLiteral("ファイル名の昇順に並べ替えます"); }
inline QString descendingTip() { return QStringLiteral("ファイル名の降順に並べ替えます"); }
inline QString compareTip() { return QStringLiteral("CRCでリストを比較し、同じ内容のファイルを探します"); }
inline QString renamePairsTip() { return QStringLiteral("比較で組になったファイルの名前を相手の名前に変更します"); }
inline QString backTip() { return QStringLiteral("メイン画面に戻ります"); }
inline QString renameTip() { return QStringLiteral("選択したファイルの名前を「新しいファイル名」に変更します"); }
inline QString verifyTip() { return QStringLiteral("照合：読み込んだリストとディスクのファイルを比べ、変更・欠落・新規を示します"); }
inline QString newNameLabel() { return QStringLiteral("新しいファイル名　（出来るのは拡張子付きリストのみです）"); }

} // namespace zorvik::viewertexts
