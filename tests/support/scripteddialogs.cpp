/*
 * Answers dialogs from a script, so that code which asks the user can run in a test. File, folder
 * and input answers share one queue and must be asked for in the scripted order, while Yes/No
 * answers wait in a queue of their own. Each question or message is recorded before its answer is
 * looked up, so it can be inspected even when none was scripted. A question without a fitting
 * answer fails the test but still gets an empty or No reply, and the run goes on.
 */
#include "scripteddialogs.h"

#include <gtest/gtest.h>

namespace zorvik::test {

ScriptedDialogs &ScriptedDialogs::answerSaveFile(const QString &path)
{
    m_answers.push_back({RecordedQuestion::SaveFile, path});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::answerOpenFile(const QString &path)
{
    m_answers.push_back({RecordedQuestion::OpenFile, path});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::answerFolder(const QString &path)
{
    m_answers.push_back({RecordedQuestion::Folder, path});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::answerInput(const QString &text)
{
    m_answers.push_back({RecordedQuestion::Input, text});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::answerInputCancel()
{
    // The flag tells a cancel from an empty text that was entered, which answerInput can script.
    m_answers.push_back({RecordedQuestion::Input, QString(), true});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::answerMessage(MessageAnswer answer)
{
    m_messageAnswers.push_back(answer);
    return *this;
}

QString ScriptedDialogs::take(RecordedQuestion::Kind kind, const char *what, bool *cancelled)
{
    // Set first so that both failure returns below count as a cancel; a fitting answer then
    // overwrites it.
    if (cancelled)
        *cancelled = true;
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected " << what << ": no answer was scripted";
        return {};
    }
    Answer answer = m_answers.front();
    // The answer is used up even when its kind does not fit, so the next question meets the one
    // after it.
    m_answers.pop_front();
    if (answer.kind != kind) {
        ADD_FAILURE() << "unexpected " << what << ": the script expected another kind of question";
        return {};
    }
    if (cancelled)
        *cancelled = answer.cancelled;
    return answer.text;
}

QString ScriptedDialogs::saveFileName(const FileDialogRequest &request)
{
    m_questions.push_back({RecordedQuestion::SaveFile, request.caption, {}, request});
    return take(RecordedQuestion::SaveFile, "save dialog");
}

QString ScriptedDialogs::openFileName(const FileDialogRequest &request)
{
    m_questions.push_back({RecordedQuestion::OpenFile, request.caption, {}, request});
    return take(RecordedQuestion::OpenFile, "open dialog");
}

QString ScriptedDialogs::existingFolder(const QString &caption)
{
    m_questions.push_back({RecordedQuestion::Folder, caption, {}, {}});
    return take(RecordedQuestion::Folder, "folder dialog");
}

QString ScriptedDialogs::inputText(const QString &prompt, const QString &title)
{
    m_questions.push_back({RecordedQuestion::Input, prompt, title, {}});
    // No flag is passed, so a scripted cancel arrives here as an empty text.
    return take(RecordedQuestion::Input, "input box");
}

std::optional<QString> ScriptedDialogs::inputTextOrCancel(const QString &prompt, const QString &title)
{
    m_questions.push_back({RecordedQuestion::Input, prompt, title, {}});
    bool cancelled = false;
    QString text = take(RecordedQuestion::Input, "input box", &cancelled);
    if (cancelled)
        return std::nullopt;
    return text;
}

MessageAnswer ScriptedDialogs::message(const QString &text, const QString &title, MessageButtons buttons)
{
    m_messages.push_back({text, title, buttons});
    // An Ok message has one possible answer and takes nothing from the script, so scripted answers
    // stay for the Yes/No messages.
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    if (m_messageAnswers.empty()) {
        ADD_FAILURE() << "unexpected Yes/No message: no answer was scripted";
        return MessageAnswer::No;
    }
    const MessageAnswer answer = m_messageAnswers.front();
    m_messageAnswers.pop_front();
    return answer;
}

} // namespace zorvik::test

// Readable output of recorded messages in failed expectations.
namespace zorvik::test {
// GoogleTest finds this by argument-dependent lookup. The buttons are not printed, so messages
// differing only in them look alike.
void PrintTo(const RecordedMessage &m, std::ostream *os)
{
    *os << "{\"" << m.text.toStdString() << "\", \"" << m.title.toStdString() << "\"}";
}
} // namespace zorvik::test
