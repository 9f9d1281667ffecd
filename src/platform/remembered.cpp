/*
 * Keeps dialog folders and recent lists in the user's settings. Each access opens its own
 * QSettings, whose destructor writes pending changes, so nothing is cached here between calls.
 */
#include "platform/remembered.h"

#include <QFileInfo>

namespace zorvik {

std::unique_ptr<QSettings> appSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zorvik"),
                                       QStringLiteral("zorvik"));
}

QString fileDialogKey(const FileDialogRequest &request, bool save)
{
    // For the suffix "txt" this gives "save txt" or "open txt", so the two remember separate
    // folders.
    return (save ? QStringLiteral("save ") : QStringLiteral("open ")) + request.defaultSuffix;
}

QString lastFolder(const QString &key)
{
    return appSettings()->value(QStringLiteral("folders/") + key).toString();
}

void rememberFolder(const QString &key, const QString &folder)
{
    // An empty folder leaves the remembered one in place.
    if (!folder.isEmpty())
        appSettings()->setValue(QStringLiteral("folders/") + key, folder);
}

QStringList recentLists()
{
    QStringList lists = appSettings()->value(QStringLiteral("recentLists")).toStringList();
    if (lists.size() > recentListLimit)
        lists.resize(recentListLimit);
    return lists;
}

void rememberRecentList(const QString &path)
{
    if (path.isEmpty())
        return;
    // Made absolute before the duplicate search, so a relative path still matches its stored
    // entry.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList lists = recentLists();
    lists.removeAll(absolute);
    lists.prepend(absolute);
    if (lists.size() > recentListLimit)
        lists.resize(recentListLimit);
    appSettings()->setValue(QStringLiteral("recentLists"), lists);
}

} // namespace zorvik
