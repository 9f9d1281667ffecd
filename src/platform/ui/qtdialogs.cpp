/*
 * Asks the user for files, folders, text and confirmations through modal dialogs parented to
 * m_owner, each call returning once its dialog closes. Opening and saving share runFileDialog,
 * which starts in the folder remembered for that kind of question and stores the new one only
 * after an accepted choice. Cancelling a file or folder dialog gives an empty string and leaves
 * the remembered folder as it was. The two message calls share one rule for their icon.
 */
#include "platform/ui/qtdialogs.h"

#include "platform/remembered.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QLineEdit>
#include <QMessageBox>
#include <QTranslator>
#include <QUrl>

namespace zorvik {

namespace {

/// A file dialog whose typed name loses its surrounding spaces before the
/// dialog reads it, so the default suffix and the folder join see the name
/// the user meant.
class TrimmingFileDialog final : public QFileDialog {
public:
    TrimmingFileDialog(QWidget *owner, const QString &caption) : QFileDialog(owner, caption)
    {
        setOption(QFileDialog::HideNameFilterDetails, true);
        // Only the variable's presence counts: even an empty value selects Qt's own dialog.
        if (qEnvironmentVariableIsSet("ZORVIK_NON_NATIVE_DIALOGS"))
            setOption(QFileDialog::DontUseNativeDialog, true);
    }

    /// The chosen path, with the spaces a native dialog may have kept taken off its last part.
    QString answer() const
    {
        if (selectedFiles().isEmpty())
            return {};
        const QString chosen = selectedFiles().constFirst();
        const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
        // For "/home/a/ b.csv" the last slash is at 7, so "/home/a/" is kept as it is and only "
        // b.csv" is trimmed. Without a slash the index is -1, the left part is empty and the whole
        // text is trimmed.
        return chosen.left(slash + 1) + trimSpaces(chosen.mid(slash + 1));
    }

protected:
    void accept() override
    {
        // This edit field belongs to Qt's own dialog; where it isn't found nothing is trimmed
        // here, and answer() does it afterwards.
        if (auto *typed = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
            const QString trimmed = trimSpaces(typed->text());
            if (trimmed != typed->text())
                typed->setText(trimmed);
        }
        QFileDialog::accept();
    }
};

QString runFileDialog(QWidget *owner, const FileDialogRequest &request, QFileDialog::AcceptMode mode)
{
    TrimmingFileDialog dialog(owner, request.caption);
    dialog.setAcceptMode(mode);
    // Saving must accept a name that doesn't exist yet, while opening insists on an existing file.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // Each kind of question opens where it was last answered. Saving over an
    // existing file asks first (the dialog's own question).
    const QString key = fileDialogKey(request, mode == QFileDialog::AcceptSave);
    // A remembered folder that has since vanished is passed over, and the dialog opens at its
    // default place.
    if (const QString folder = lastFolder(key); !folder.isEmpty() && QFileInfo(folder).isDir())
        dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QString chosen = dialog.answer();
    if (!chosen.isEmpty())
        rememberFolder(key, QFileInfo(chosen).absolutePath());
    return chosen;
}

QMessageBox::Icon iconFor(const QString &title, MessageButtons buttons)
{
    // The title is tested before the buttons, so a yes/no question under the error title still
    // gets the warning icon.
    if (title == common_text::errorTitle())
        return QMessageBox::Warning;
    return buttons == MessageButtons::YesNo ? QMessageBox::Question : QMessageBox::Information;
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
    TrimmingFileDialog dialog(m_owner, caption);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    const QString key = QStringLiteral("folder ") + caption;
    // Opens in the parent, so the folder chosen last time appears among the entries: after
    // "/data/lists" the dialog starts in "/data".
    if (const QString folder = lastFolder(key); !folder.isEmpty() && QFileInfo(folder).isDir())
        dialog.setDirectory(QFileInfo(folder).absolutePath());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QString chosen = dialog.answer();
    rememberFolder(key, chosen);
    return chosen;
}

QString QtDialogs::inputText(const QString &prompt, const QString &title)
{
    // Cancel and an accepted empty field look alike here; a caller that must tell them apart needs
    // inputTextOrCancel.
    return inputTextOrCancel(prompt, title).value_or(QString());
}

std::optional<QString> QtDialogs::inputTextOrCancel(const QString &prompt, const QString &title)
{
    QInputDialog dialog(m_owner);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

MessageAnswer QtDialogs::message(const QString &text, const QString &title, MessageButtons buttons)
{
    const QString shown = shownLines(text);
    const bool question = buttons == MessageButtons::YesNo;
    QMessageBox box(iconFor(title, buttons), title, shown,
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, m_owner);
    // No is the default, so pressing Enter without reading never confirms a question.
    box.setDefaultButton(question ? QMessageBox::No : QMessageBox::Ok);
    const int answer = box.exec();
    if (!question)
        return MessageAnswer::Ok;
    // Closing the box with Escape counts as No, since that is its only rejecting button.
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

void QtDialogs::messageWithDetails(const QString &text, const QString &title, const QString &details)
{
    QMessageBox box(iconFor(title, MessageButtons::Ok), title, shownLines(text), QMessageBox::Ok, m_owner);
    box.setDetailedText(details);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void QtDialogs::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

// The application keeps only a pointer to the translator, so the caller must keep it alive for as
// long as the texts are wanted. False means that no translation was loaded or installed.
bool installJapaneseQtTexts(QTranslator &translator)
{
    if (!translator.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

void openWithAssociatedProgram(const QString &path)
{
    // A file at the root is joined as "//name", which a file URL would read as a host.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::cleanPath(path)));
}

} // namespace zorvik
