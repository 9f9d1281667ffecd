#include "platform/ui/appsettings.h"

#include <QFileInfo>
#include <QWidget>

namespace zorvik {

std::unique_ptr<QSettings> appSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zorvik"),
                                       QStringLiteral("zorvik"));
}

bool restoreWindowGeometry(QWidget &window, const QString &key)
{
    const QByteArray kept = appSettings()->value(QStringLiteral("windows/") + key).toByteArray();
    return !kept.isEmpty() && window.restoreGeometry(kept);
}

void saveWindowGeometry(const QWidget &window, const QString &key)
{
    appSettings()->setValue(QStringLiteral("windows/") + key, window.saveGeometry());
}

QString lastFolder(const QString &purpose)
{
    return appSettings()->value(QStringLiteral("folders/") + purpose).toString();
}

void rememberFolder(const QString &purpose, const QString &folder)
{
    if (!folder.isEmpty())
        appSettings()->setValue(QStringLiteral("folders/") + purpose, folder);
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
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList lists = recentLists();
    lists.removeAll(absolute);
    lists.prepend(absolute);
    if (lists.size() > recentListLimit)
        lists.resize(recentListLimit);
    appSettings()->setValue(QStringLiteral("recentLists"), lists);
}

} // namespace zorvik
