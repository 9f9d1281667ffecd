#pragma once

#include "platform/texts.h"

#include <QString>

#include <optional>

namespace zorvik {

/// What a file dialog is asked for. The filter is in Qt's form
/// ("CSVファイル (*.CSV *.csv)"); the default suffix is added to a name typed
/// without one.
struct FileDialogRequest {
    QString filter;
    QString defaultSuffix;
    QString caption; ///< empty: the platform's default title
};

enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

/// Every question the program asks the user and every message it shows goes
/// through here, so the cores stay free of widgets and tests can script the
/// answers and read back each message in order.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    /// Chosen path, or empty when cancelled.
    virtual QString saveFileName(const FileDialogRequest &request) = 0;
    /// Chosen path, or empty when cancelled.
    virtual QString openFileName(const FileDialogRequest &request) = 0;
    /// Chosen folder, or empty when cancelled.
    virtual QString existingFolder(const QString &caption) = 0;
    /// The typed text; a cancel gives an empty text, which the caller takes as the answer.
    virtual QString inputText(const QString &prompt, const QString &title) = 0;
    /// The typed text, or nothing when the user cancelled (キャンセル or Escape),
    /// for the questions whose cancel keeps things as they are.
    virtual std::optional<QString> inputTextOrCancel(const QString &prompt, const QString &title)
    {
        return inputText(prompt, title);
    }
    /// Shows a message with only the given buttons. A CR inside the text is a line break.
    virtual MessageAnswer message(const QString &text, const QString &title,
                                  MessageButtons buttons = MessageButtons::Ok) = 0;
    /// An OK message whose `details` (a list of names, one a line) stay behind
    /// the box's details button; where there is no such button, the message alone.
    virtual void messageWithDetails(const QString &text, const QString &title, const QString &details)
    {
        (void)details;
        message(text, title);
    }
    /// Puts `text` on the clipboard as plain text, replacing whatever was there.
    virtual void setClipboardText(const QString &text) = 0;
};

/// A path from a file dialog loses its surrounding spaces, and only those
/// (not tabs or other white space, which a name may hold). Every Dialogs
/// implementation gives its file and folder answers so.
QString trimSpaces(const QString &text);

/// A message text as it is shown: a CR, with which the messages break their
/// lines, becomes a line feed. Every place that shows or prints a message text
/// goes through here.
inline QString shownLines(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

/// A status bar's count of objects: the digits, then objectCountSuffix(). Both windows show their counts so.
inline QString countText(qsizetype count)
{
    return QString::number(count) + common_text::objectCountSuffix();
}


/// The filter of every list-file dialog: `.CSV` in any letter case.
inline FileDialogRequest listFileDialogRequest()
{
    return {common_text::listFileFilter(), QStringLiteral("CSV"), QString()};
}

} // namespace zorvik
