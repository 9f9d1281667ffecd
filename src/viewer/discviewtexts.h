/*
 * Holds the Japanese wording of the folder tree, the statistics and the treemap as inline
 * functions, so that a word used in several widgets is spelled once. Most return a constant; those
 * with parameters fill numbered placeholders with counts, or with sizes and dates the caller has
 * already turned into text. An ampersand in a menu text makes the letter after it the keyboard
 * mnemonic.
 */
#pragma once

#include <QString>

/// The words of the loaded list's folder tree, statistics and treemap.
namespace zorvik::discviewtexts {
inline QString viewMenu() { return QStringLiteral("表示(&V)"); }
inline QString folderTreeItem() { return QStringLiteral("フォルダツリー(&T)"); }
inline QString overviewItem() { return QStringLiteral("統計とツリーマップ(&M)…"); }
inline QString overviewTitle() { return QStringLiteral("ディスクの概要"); }
inline QString statisticsTab() { return QStringLiteral("統計"); }
inline QString treemapTab() { return QStringLiteral("ツリーマップ"); }
inline QString folderHeading() { return QStringLiteral("フォルダ"); }
inline QString filesHeading() { return QStringLiteral("ファイル数"); }
inline QString sizeHeading() { return QStringLiteral("サイズ"); }
inline QString extensionHeading() { return QStringLiteral("拡張子"); }
inline QString fileHeading() { return QStringLiteral("ファイル"); }
inline QString byName() { return QStringLiteral("名前順"); }
inline QString bySize() { return QStringLiteral("サイズ順"); }
inline QString byExtensionTab() { return QStringLiteral("拡張子別"); }
inline QString byFolderTab() { return QStringLiteral("フォルダ別"); }
inline QString largestTab() { return QStringLiteral("大きいファイル"); }
// Takes the place of an empty extension, which would otherwise leave the row without a name.
inline QString noExtension() { return QStringLiteral("（拡張子なし）"); }
inline QString otherExtensions() { return QStringLiteral("（その他）"); }
// Stands in where a folder's path is empty, as the top of the tree may have it.
inline QString wholeList() { return QStringLiteral("（リスト全体）"); }
/// Before a size that comes from a size text in KB, MB or GB.
inline QString approximately() { return QStringLiteral("約"); }
inline QString upButton() { return QStringLiteral("上へ"); }
inline QString upTip() { return QStringLiteral("一つ上のフォルダのツリーマップに戻ります"); }
inline QString treemapHint() { return QStringLiteral("フォルダをクリックするとその中を大きく表示します"); }
inline QString totalsText(qulonglong files, qulonglong folders, const QString &size)
{
    // Each arg() fills the lowest placeholder left. The size text goes in last, so nothing inside
    // it can be taken for a placeholder.
    return QStringLiteral("ファイル %1 個・フォルダ %2 個・合計 %3").arg(files).arg(folders).arg(size);
}
inline QString datesText(const QString &oldest, const QString &newest)
{
    // One arg() call takes both dates, so the second is never put into the text of the first.
    return QStringLiteral("最古 %1　最新 %2").arg(oldest, newest);
}
// `files` counts only the files with an approximate size, not the whole list; with none of them
// exactNote() is shown.
inline QString approximateNote(qulonglong files)
{
    return QStringLiteral("%1 個のファイルのサイズはリストのサイズ表示からの概算です。").arg(files);
}
inline QString exactNote() { return QStringLiteral("サイズはすべてバイト単位の正確な値です。"); }
inline QString noDate() { return QStringLiteral("なし"); }
} // namespace zorvik::discviewtexts
