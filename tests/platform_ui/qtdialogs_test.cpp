/*
 * Tests the Qt dialogs through the calls the program makes, with no user present. A dialog call
 * returns only once its dialog is closed, so each test first sets up a watcher on the
 * application's events; the watcher sees the dialog show and queues an answer into its event loop.
 * The answers type into, read from and press the dialog's real widgets, and the test then compares
 * what the call returned. A watcher must exist before its call and be gone before the next dialog,
 * which it would report as a failure.
 */
#include "platform/ui/qtdialogs.h"

#include "testfiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>

namespace zorvik::test {
namespace {

/// Acts on the first dialog that shows, as the user would, once its own event loop runs.
class AnswerWhenShown final : public QObject {
public:
    // The filter sits on the application object because the dialog does not exist yet: it is made
    // inside the call under test.
    explicit AnswerWhenShown(std::function<void(QDialog &)> answer) : m_answer(std::move(answer))
    {
        qApp->installEventFilter(this);
    }
    ~AnswerWhenShown() override { qApp->removeEventFilter(this); }
    // Set when the answer is queued, not when it has run. Tests check it because an empty result
    // would look the same if no dialog had shown at all.
    bool answered = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        // A repeated Show of the dialog already answered passes both checks unnoticed, so it is
        // neither reported nor answered twice.
        if (event->type() == QEvent::Show && dialog && dialog->isWindow() && answered && dialog != m_dialog) {
            // Any second dialog (a refusal) fails the test instead of waiting for a user.
            const auto *box = qobject_cast<QMessageBox *>(dialog);
            ADD_FAILURE() << "another dialog: " << (box ? box->text().toStdString() : std::string());
            // Queued because Show arrives before the dialog's event loop starts; a reject made
            // right here would have no loop to end.
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
        if (event->type() == QEvent::Show && dialog && dialog->isWindow() && !answered) {
            m_dialog = dialog;
            answered = true;
            // With the dialog as context, Qt drops the queued call if the dialog is destroyed
            // first.
            QMetaObject::invokeMethod(dialog, [this, dialog] { m_answer(*dialog); }, Qt::QueuedConnection);
        }
        // The event is never swallowed, so the dialog goes on to show normally.
        return false;
    }

private:
    std::function<void(QDialog &)> m_answer;
    QDialog *m_dialog = nullptr;
};

/// Goes to `folder` (a file dialog opens where the last one was left), types
/// `name` and accepts it, as its accept button
/// does. (The button itself is enabled only once the dialog's background
/// folder model has caught up, so pressing it would race with that thread.)
std::function<void(QDialog &)> typeAndAccept(const QString &folder, const QString &name,
                                             QString *filterShown = nullptr)
{
    // Folder and name are copied, as the answer runs after this function has returned;
    // `filterShown` must outlive the dialog call.
    return [folder, name, filterShown](QDialog &dialog) {
        static_cast<QFileDialog &>(dialog).setDirectory(folder);
        // Found by the object name Qt gives the field in its own file dialog; a native dialog has
        // no such widget.
        auto *typed = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(typed, nullptr);
        if (filterShown) {
            if (auto *filter = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
                *filterShown = filter->currentText();
        }
        typed->setText(name);
        dialog.accept();
        // A file dialog stays open when it does not take the name. Rejecting it lets the blocked
        // call return, so the test fails instead of hanging.
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the dialog refused " << name.toStdString();
            dialog.reject();
        }
    };
}

class QtDialogsTest : public ::testing::Test {
protected:
    // The variable holds for the whole process and is not unset afterwards.
    void SetUp() override
    {
        // Qt's own dialogs, whose widgets a test can reach.
        qputenv("ZORVIK_NON_NATIVE_DIALOGS", "1");
    }

    TempFolder folder;
    QtDialogs dialogs;
};

TEST_F(QtDialogsTest, TheSaveDialogTakesATypedNameWithoutItsSurroundingSpacesAndAddsTheSuffix)
{
    // "  list  " is trimmed to "list" and becomes "list.CSV"; " list.CSV " already ends in the
    // suffix once trimmed, so it gets no second one.
    const FileDialogRequest request{QStringLiteral("CSVファイル (*.CSV *.csv)"), QStringLiteral("CSV"), QString()};
    const struct {
        const char *typed;
        const char *chosen;
    } cases[] = {
        {"  list  ", "list.CSV"},
        {" list.CSV ", "list.CSV"},
        {"plain", "plain.CSV"},
        {"tab\tinside", "tab\tinside.CSV"}, // only spaces go
    };
    for (const auto &c : cases) {
        QString filterShown;
        AnswerWhenShown user(typeAndAccept(folder.path(), QString::fromUtf8(c.typed), &filterShown));
        EXPECT_EQ(dialogs.saveFileName(request), folder.file(QString::fromUtf8(c.chosen))) << c.typed;
        EXPECT_TRUE(user.answered);
        // The filter is shown by its name alone.
        EXPECT_EQ(filterShown, QStringLiteral("CSVファイル")) << c.typed;
    }
    // A cancel gives nothing.
    AnswerWhenShown cancel([](QDialog &dialog) { dialog.reject(); });
    EXPECT_TRUE(dialogs.saveFileName(request).isEmpty());
    EXPECT_TRUE(cancel.answered);
}

TEST_F(QtDialogsTest, TheOpenAndFolderDialogsGiveTheChosenPaths)
{
    // Their accept buttons stay disabled until the typed name exists, so no
    // name with surrounding spaces gets this far from Qt's own dialog.
    const QString list = folder.write(QStringLiteral("a.CSV"), "x");
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("sub"))));
    {
        // The block ends this watcher before the folder dialog below opens.
        AnswerWhenShown user(typeAndAccept(folder.path(), QStringLiteral("a.CSV")));
        EXPECT_EQ(dialogs.openFileName({QStringLiteral("CSVファイル (*.CSV)"), QStringLiteral("CSV"), QString()}), list);
    }

    {
        AnswerWhenShown user(typeAndAccept(folder.path(), QStringLiteral("sub")));
        EXPECT_EQ(dialogs.existingFolder(QStringLiteral("folder")), folder.file(QStringLiteral("sub")));
    }
}

TEST_F(QtDialogsTest, TheInputBoxGivesTheTypedTextAndACancelGivesNothing)
{
    QString title;
    QString prompt;
    {
        AnswerWhenShown user([&](QDialog &dialog) {
            auto &input = static_cast<QInputDialog &>(dialog);
            title = input.windowTitle();
            prompt = input.labelText();
            auto *edit = input.findChild<QLineEdit *>();
            ASSERT_NE(edit, nullptr);
            edit->setText(QStringLiteral(" ラベル "));
            input.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        // A label is no path: its spaces are the user's.
        EXPECT_EQ(dialogs.inputText(QStringLiteral("prompt"), QStringLiteral("Zorvik")), QStringLiteral(" ラベル "));
    }
    EXPECT_EQ(title, QStringLiteral("Zorvik"));
    EXPECT_EQ(prompt, QStringLiteral("prompt"));
    // Text is typed before the cancel, so the empty result shows that it was dropped, not that the
    // field was never filled.
    AnswerWhenShown cancel([](QDialog &dialog) {
        dialog.findChild<QLineEdit *>()->setText(QStringLiteral("typed"));
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_TRUE(dialogs.inputText(QStringLiteral("prompt"), QStringLiteral("Zorvik")).isEmpty());
}

TEST_F(QtDialogsTest, MessagesShowTheirIconTitleTextAndButtonsAndGiveTheAnswer)
{
    // The expected icon depends on title and buttons together: "エラー" gives a warning even with Yes
    // and No, while other titles give a question for Yes and No and information for Ok alone.
    const struct {
        const char *title;
        MessageButtons buttons;
        QMessageBox::StandardButton pressed;
        QMessageBox::Icon icon;
        MessageAnswer answer;
    } cases[] = {
        {"エラー", MessageButtons::Ok, QMessageBox::Ok, QMessageBox::Warning, MessageAnswer::Ok},
        {"終了", MessageButtons::Ok, QMessageBox::Ok, QMessageBox::Information, MessageAnswer::Ok},
        {"Zorvik", MessageButtons::YesNo, QMessageBox::Yes, QMessageBox::Question, MessageAnswer::Yes},
        {"Zorvik", MessageButtons::YesNo, QMessageBox::No, QMessageBox::Question, MessageAnswer::No},
        {"エラー", MessageButtons::YesNo, QMessageBox::Yes, QMessageBox::Warning, MessageAnswer::Yes},
    };
    for (const auto &c : cases) {
        // These start at values no row expects, so a box that never showed fails the checks below.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        QMessageBox::StandardButtons offered;
        AnswerWhenShown user([&](QDialog &dialog) {
            auto &box = static_cast<QMessageBox &>(dialog);
            icon = box.icon();
            title = box.windowTitle();
            text = box.text();
            offered = box.standardButtons();
            // Pressed last, since the click closes the box whose properties were just read.
            box.button(c.pressed)->click();
        });
        EXPECT_EQ(dialogs.message(QStringLiteral("one\rtwo"), QString::fromUtf8(c.title), c.buttons), c.answer)
            << c.title;
        EXPECT_EQ(icon, c.icon) << c.title;
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        // The carriage return passed in "one\rtwo" must reach the box as a line feed.
        EXPECT_EQ(text, QStringLiteral("one\ntwo"));
        // Compares the whole set, so an extra button fails as well as a missing one.
        EXPECT_EQ(offered, c.buttons == MessageButtons::Ok ? QMessageBox::StandardButtons(QMessageBox::Ok)
                                                           : QMessageBox::Yes | QMessageBox::No);
    }
}

TEST_F(QtDialogsTest, TheClipboardHoldsTheTextPutOnIt)
{
    // Known text goes on first, so the final check cannot pass on something left there earlier.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    dialogs.setClipboardText(QStringLiteral("名前.txt"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("名前.txt"));
}

TEST(QtTexts, QtsOwnDialogsSpeakJapanese)
{
    QTranslator translator;
    ASSERT_TRUE(installJapaneseQtTexts(translator)) << "qt6-translations-l10n is not installed";
    // Built after the translator is installed, because the buttons take their texts when they are
    // made.
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    // Taken out again so that later tests in this process do not get the Japanese texts.
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
} // namespace zorvik::test
