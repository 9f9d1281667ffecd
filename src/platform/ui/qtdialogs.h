#pragma once

#include "platform/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace zorvik {

/// The real dialogs: QFileDialog, QInputDialog and QMessageBox, owned by one window.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget *owner = nullptr) : m_owner(owner) {}
    void setOwner(QWidget *owner) { m_owner = owner; }

    QString saveFileName(const FileDialogRequest &request) override;
    QString openFileName(const FileDialogRequest &request) override;
    QString existingFolder(const QString &caption) override;
    QString inputText(const QString &prompt, const QString &title) override;
    MessageAnswer message(const QString &text, const QString &title, MessageButtons buttons) override;

private:
    QPointer<QWidget> m_owner;
};

/// Opens a document with the program the desktop associates with it; the result is not looked at.
void openWithAssociatedProgram(const QString &path);

} // namespace zorvik
