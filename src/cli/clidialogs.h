#pragma once

#include "platform/dialogs.h"

#include <QString>

namespace zorvik {

/// Answers the write-out's questions from the command line's flags and
/// prints every message to standard error in the program's own words.
class CliDialogs final : public Dialogs {
public:
    CliDialogs(QString listPath, QString label) : m_listPath(std::move(listPath)), m_label(std::move(label)) {}

    /// The -o path without its surrounding spaces, with the dialog's default
    /// suffix added to a name typed without one.
    QString saveFileName(const FileDialogRequest &request) override;
    /// The folder and list that the tools' dialogs are answered with.
    void setFolderAnswer(QString folder) { m_folder = std::move(folder); }
    void setOpenAnswer(QString path) { m_openPath = std::move(path); }

    QString openFileName(const FileDialogRequest &) override { return m_openPath; }
    QString existingFolder(const QString &) override { return m_folder; }
    QString inputText(const QString &, const QString &) override
    {
        m_labelAsked = true;
        return m_label;
    }
    /// Whether the write-out asked for a label (a removable disc or a CD/DVD).
    bool labelAsked() const { return m_labelAsked; }
    MessageAnswer message(const QString &text, const QString &title, MessageButtons buttons) override;
    /// A headless run has no clipboard: the text goes to standard output.
    void setClipboardText(const QString &text) override;

private:
    QString m_listPath;
    QString m_label;
    QString m_folder;
    QString m_openPath;
    bool m_labelAsked = false;
};

} // namespace zorvik
