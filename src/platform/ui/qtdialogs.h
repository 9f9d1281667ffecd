#pragma once

#include "platform/dialogs.h"

#include <QPointer>
#include <QWidget>

class QTranslator;

namespace zorvik {

/// The real dialogs: QFileDialog, QInputDialog and QMessageBox, owned by one
/// window, and the system clipboard. File dialogs show filters by their
/// names alone; a message titled as an error carries the warning icon.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget *owner = nullptr) : m_owner(owner) {}
    void setOwner(QWidget *owner) { m_owner = owner; }

    QString saveFileName(const FileDialogRequest &request) override;
    QString openFileName(const FileDialogRequest &request) override;
    QString existingFolder(const QString &caption) override;
    QString inputText(const QString &prompt, const QString &title) override;
    std::optional<QString> inputTextOrCancel(const QString &prompt, const QString &title) override;
    void messageWithDetails(const QString &text, const QString &title, const QString &details) override;
    MessageAnswer message(const QString &text, const QString &title, MessageButtons buttons) override;
    void setClipboardText(const QString &text) override;

private:
    QPointer<QWidget> m_owner;
};

/// Loads Qt's own Japanese texts (its dialogs' buttons, captions and file
/// filters' words) into `translator` and installs it; false when the
/// translations are not installed, and Qt keeps its English.
bool installJapaneseQtTexts(QTranslator &translator);

/// Opens a document with the program the desktop associates with it; the result is not looked at.
void openWithAssociatedProgram(const QString &path);

} // namespace zorvik
