/*
 * Keeps each window's geometry as a byte array in the settings under "windows/" plus the caller's
 * key, so saving and restoring must use the same key.
 */
#include "platform/ui/appsettings.h"

#include <QWidget>

namespace zorvik {

bool restoreWindowGeometry(QWidget &window, const QString &key)
{
    const QByteArray kept = appSettings()->value(QStringLiteral("windows/") + key).toByteArray();
    return !kept.isEmpty() && window.restoreGeometry(kept);
}

void saveWindowGeometry(const QWidget &window, const QString &key)
{
    appSettings()->setValue(QStringLiteral("windows/") + key, window.saveGeometry());
}

} // namespace zorvik
