#pragma once

#include "platform/dialogs.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

namespace zorvik {

/// The program's remembered settings, in the desktop's usual place
/// (~/.config/zorvik/zorvik.conf on Linux).
std::unique_ptr<QSettings> appSettings();

/// The key a file dialog's last folder is kept under: one for each kind of
/// question (open or save, and what it shows).
QString fileDialogKey(const FileDialogRequest &request, bool save);

/// The folder the file dialog of `key` last used; empty when none.
QString lastFolder(const QString &key);
void rememberFolder(const QString &key, const QString &folder);

/// The lists opened last, the newest first, at most recentListLimit.
inline constexpr int recentListLimit = 10;
QStringList recentLists();
/// Puts `path` first among the recent lists, dropping its older place and the eleventh.
void rememberRecentList(const QString &path);

} // namespace zorvik
