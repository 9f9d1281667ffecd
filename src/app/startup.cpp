#include "app/startup.h"

#include <QFileInfo>
#include <QUrl>

namespace zorvik {

StartTarget startTargetOf(const QStringList &arguments)
{
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith(QLatin1Char('-')))
            continue; // Qt's own options (-platform, -style) are taken by QApplication
        // A file manager may hand over a file: URL.
        const QString path
            = argument.startsWith(QLatin1String("file:")) ? QUrl(argument).toLocalFile() : argument;
        const QFileInfo info(path);
        if (info.isDir())
            return {StartTarget::MainWindowAt, info.absoluteFilePath()};
        if (info.isFile())
            return {StartTarget::Viewer, info.absoluteFilePath()};
        return {};
    }
    return {};
}

} // namespace zorvik
