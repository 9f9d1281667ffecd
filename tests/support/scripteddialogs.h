#pragma once

#include "platform/dialogs.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <variant>

namespace zorvik::test {

/// Everything a scripted session saw, in order.
struct RecordedMessage {
    QString text;
    QString title;
    MessageButtons buttons = MessageButtons::Ok;
    bool operator==(const RecordedMessage &) const = default;
};

/// One question the user was asked (kind, prompt or caption, title).
struct RecordedQuestion {
    enum Kind { SaveFile, OpenFile, Folder, Input } kind;
    QString prompt;
    QString title;
    FileDialogRequest request;
};

/// Dialogs that answer from a queue and record every message and question.
/// A question asked with no answer queued fails the running test loudly and
/// answers as a cancel would.
class ScriptedDialogs final : public Dialogs {
public:
    ScriptedDialogs &answerSaveFile(const QString &path);
    ScriptedDialogs &answerOpenFile(const QString &path);
    ScriptedDialogs &answerFolder(const QString &path);
    ScriptedDialogs &answerInput(const QString &text);
    /// The input box closed by キャンセル or Escape.
    ScriptedDialogs &answerInputCancel();
    ScriptedDialogs &answerMessage(MessageAnswer answer); ///< for Yes/No boxes; OK boxes need none

    QString saveFileName(const FileDialogRequest &request) override;
    QString openFileName(const FileDialogRequest &request) override;
    QString existingFolder(const QString &caption) override;
    QString inputText(const QString &prompt, const QString &title) override;
    std::optional<QString> inputTextOrCancel(const QString &prompt, const QString &title) override;
    MessageAnswer message(const QString &text, const QString &title, MessageButtons buttons) override;
    void messageWithDetails(const QString &text, const QString &title, const QString &details) override
    {
        m_messages.push_back({text, title, MessageButtons::Ok});
        m_details.insert(m_messages.size() - 1, details);
    }
    /// What stayed behind the details button of message `index`; empty for a message without one.
    QString details(qsizetype index) const { return m_details.value(index); }
    void setClipboardText(const QString &text) override { m_clipboardTexts.append(text); }

    const QList<RecordedMessage> &messages() const { return m_messages; }
    const QList<RecordedQuestion> &questions() const { return m_questions; }
    /// Every text put on the clipboard, in order.
    const QStringList &clipboardTexts() const { return m_clipboardTexts; }
    /// True when every queued answer was used.
    bool allAnswersUsed() const { return m_answers.empty(); }
    void clearRecords()
    {
        m_messages.clear();
        m_details.clear();
        m_questions.clear();
    }

private:
    struct Answer {
        RecordedQuestion::Kind kind;
        QString text;
        bool cancelled = false;
    };
    QString take(RecordedQuestion::Kind kind, const char *what, bool *cancelled = nullptr);

    std::deque<Answer> m_answers;
    std::deque<MessageAnswer> m_messageAnswers;
    QList<RecordedMessage> m_messages;
    QHash<qsizetype, QString> m_details;
    QList<RecordedQuestion> m_questions;
    QStringList m_clipboardTexts;
};

} // namespace zorvik::test
