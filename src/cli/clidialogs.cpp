#include "cli/clidialogs.h"

#include "cli/cliparse.h"

#include <QFileInfo>

namespace zorvik {

QString CliDialogs::saveFileName(const FileDialogRequest &request)
{
    const QString path = trimSpaces(m_listPath);
    const QString name = QFileInfo(path).fileName();
    if (request.defaultSuffix.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + request.defaultSuffix;
}

MessageAnswer CliDialogs::message(const QString &text, const QString &, MessageButtons buttons)
{
    cli::printError(shownLines(text));
    // Nobody is there to say yes: a question is answered with its safe side.
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

void CliDialogs::setClipboardText(const QString &text)
{
    cli::printOut(text);
}

} // namespace zorvik
