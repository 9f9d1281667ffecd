#include "platform/ui/qtdialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace zorvik {

namespace {

QString runFileDialog(QWidget *owner, const FileDialogRequest &request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(owner, request.caption);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The list is replaced without a question, as the write-out always has done.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (qEnvironmentVariableIsSet("ZORVIK_NON_NATIVE_DIALOGS"))
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString QtDialogs::saveFileName(const FileDialogRequest &request)
{
    return runFileDialog(m_owner, request, QFileDialog::AcceptSave);
}

QString QtDialogs::openFileName(const FileDialogRequest &request)
{
    return runFileDialog(m_owner, request, QFileDialog::AcceptOpen);
}

QString QtDialogs::existingFolder(const QString &caption)
{
    return QFileDialog::getExistingDirectory(m_owner, caption);
}

QString QtDialogs::inputText(const QString &prompt, const QString &title)
{
    bool accepted = false;
    const QString text = QInputDialog::getText(m_owner, title, prompt, QLineEdit::Normal, QString(), &accepted);
    return accepted ? text : QString();
}

MessageAnswer QtDialogs::message(const QString &text, const QString &title, MessageButtons buttons)
{
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (buttons == MessageButtons::YesNo) {
        const auto answer = QMessageBox::question(m_owner, title, shown, QMessageBox::Yes | QMessageBox::No,
                                                  QMessageBox::No);
        return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    QMessageBox::information(m_owner, title, shown, QMessageBox::Ok);
    return MessageAnswer::Ok;
}

void openWithAssociatedProgram(const QString &path)
{
    // A file at the root is joined as "//name", which a file URL would read as a host.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::cleanPath(path)));
}

} // namespace zorvik
