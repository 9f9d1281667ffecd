#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace zorvik {

/// The program's remembered settings, in the desktop's usual place
/// (~/.config/zorvik/zorvik.conf on Linux).
std::unique_ptr<QSettings> appSettings();

/// A window's size and place as it was last closed, under `key`; false when none was kept.
bool restoreWindowGeometry(QWidget &window, const QString &key);
void saveWindowGeometry(const QWidget &window, const QString &key);

/// The folder the file dialog of `purpose` last used; empty when none.
QString lastFolder(const QString &purpose);
void rememberFolder(const QString &purpose, const QString &folder);

/// The lists opened last, the newest first, at most recentListLimit.
inline constexpr int recentListLimit = 10;
QStringList recentLists();
/// Puts `path` first among the recent lists, dropping its older place and the eleventh.
void rememberRecentList(const QString &path);

} // namespace zorvik
