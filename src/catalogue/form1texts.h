#pragma once

#include "platform/texts.h"

#include <QString>

/// The main window's captions and messages. A caption with "(&X)" behind it
/// is reached by Alt+X (in a menu, by X); the text before it is the caption.
namespace zorvik::form1_text {
inline QString fileMenu() { return QStringLiteral("ファイル(&F)"); }
inline QString writeOutEntry() { return QStringLiteral("CSVで出力(&O)"); }
inline QString mergeEntry() { return QStringLiteral("CSVを結合(&J)"); }
inline QString convert108Entry() { return QStringLiteral("1.08から1.09にコンバート(&1)"); }
inline QString convert110Entry() { return QStringLiteral("1.10から1.11にコンバート(&2)"); }
inline QString endEntry() { return common_text::endTitle() + QStringLiteral("(&X)"); }
inline QString viewEntry() { return QStringLiteral("&VIEW"); }

inline QString extensionOptions() { return QStringLiteral("拡張子オプション"); }
inline QString filterLabel() { return QStringLiteral("フィルター"); }
inline QString outputLabel() { return QStringLiteral("出力"); }
/// The trailing ideographic space is the caption's own, as Check1's is.
inline QString zipCheckBox() { return QStringLiteral("&ZIPの破損チェックをする　"); }
inline QString crcCheckBox() { return QStringLiteral("&CRC16出力する　"); }
inline QString includeSubfolders() { return QStringLiteral("サブフォルダを含む"); }
inline QString mayTakeTime() { return QStringLiteral("（時間が掛かる場合があります）"); }
inline QString writeOutButton() { return QStringLiteral("書き出し"); }
inline QString writeOutTip() { return QStringLiteral("一覧をCSVファイルに書き出します (Alt+W)"); }
inline QString roundedBytes() { return QStringLiteral("バイト表示は四捨五入です。"); }
inline QString driveNotReady() { return QStringLiteral("ディバイスが用意されていません"); }
} // namespace zorvik::form1_text
