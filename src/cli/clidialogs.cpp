#include "cli/clidialogs.h"

#include <QFileInfo>

#include <cstdio>

namespace zorvik {

void printError(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fprintf(stderr, "%s\n", bytes.constData());
}

QString CliDialogs::saveFileName(const FileDialogRequest &request)
{
    const QString name = QFileInfo(trimSpaces(m_listPath)).fileName();
    if (request.defaultSuffix.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('.')))
        return m_listPath;
    return trimSpaces(m_listPath) + QLatin1Char('.') + request.defaultSuffix;
}

MessageAnswer CliDialogs::message(const QString &text, const QString &, MessageButtons buttons)
{
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    printError(shown);
    // Nobody is there to say yes: a question is answered with its safe side.
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

} // namespace zorvik
