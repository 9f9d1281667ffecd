#include "clidialogs.h"

#include <cstdio>

namespace zorvik {

void printError(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fprintf(stderr, "%s\n", bytes.constData());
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
