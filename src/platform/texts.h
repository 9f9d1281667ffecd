#pragma once

#include "platform/version.h"

#include <QString>

namespace zorvik {

/// Texts that stand in more than one module: defined once here, used everywhere.
namespace common_text {
/// The program's name, also the title of every input box.
inline QString programName() { return QStringLiteral("Zorvik"); }
inline QString version() { return QString::fromLatin1(programVersion); }
/// The caption of both windows.
inline QString windowTitle() { return programName() + QStringLiteral("Ver") + version(); }
/// The title of every message that tells of a fault.
inline QString errorTitle() { return QStringLiteral("エラー"); }
/// The title of every closing message, and the menu entry that ends the program.
inline QString endTitle() { return QStringLiteral("終了"); }
/// A status bar's count of objects follows its digits with this (it begins with a space).
inline QString objectCountSuffix() { return QStringLiteral(" 個のオブジェクト"); }
/// The filter of every list-file dialog: `.CSV` in any letter case.
inline QString listFileFilter() { return QStringLiteral("CSVファイル (*.CSV *.csv *.Csv *.CSv *.CsV *.cSV *.cSv *.csV)"); }
/// What the progress dialog says from a stop until the work has stopped.
inline QString stopping() { return QStringLiteral("中断しています…"); }
/// A folder without the files an action works on.
inline QString noFiles() { return QStringLiteral("ファイルが存在しません"); }
/// Added to a closing message: files left out because a list cannot hold their names.
inline QString unnamableLeftOut(qsizetype count) { return QStringLiteral("名前をリストに書けないファイル%1個は除きました。").arg(count); }
/// What a progress display says before the work's first report.
inline QString progressStarting() { return QStringLiteral("準備しています…"); }
/// The time a progress display expects the work still to take.
inline QString timeLeft(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("残り約%1秒").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("残り約%1分").arg((seconds + 30) / 60);
    return QStringLiteral("残り約%1時間%2分").arg(seconds / 3600).arg(seconds % 3600 / 60);
}
/// Ends a list of names cut short: how many more there are.
inline QString moreNames(qsizetype count) { return QStringLiteral("ほか%1個").arg(count); }
} // namespace common_text

} // namespace zorvik
