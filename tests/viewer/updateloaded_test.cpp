/*
 * Exercises the update of a loaded list against its folder, through the viewer's action and
 * through the window's button. A list with CRCs is written out from a temporary folder and loaded,
 * and then the folder is changed; the update has to show one row per change and leave the updated
 * list loaded. It works from the facts file beside the list, so a list without one is turned down.
 */
#include "catalogue/writecatalogue.h"
#include "listfile/factsfile.h"
#include "scripteddialogs.h"
#include "testfiles.h"
#include "viewer/form2.h"
#include "viewer/updateloaded.h"
#include "viewer/viewertexts.h"
#include "viewerfixtures.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zorvik::test {
namespace {

struct Viewer : ViewerHarness {
    bool update()
    {
        ViewerContext c = context();
        return UpdateLoadedList(c);
    }
};

/// A folder written out with CRC into a list beside it.
struct WrittenFolder {
    // The list goes into a second folder, so that it never turns up as a new file of the first.
    TempFolder files;
    TempFolder out;
    QString list = out.file(QStringLiteral("cd01.CSV"));

    WrittenFolder()
    {
        files.write(QStringLiteral("a.txt"), "alpha");
        files.write(QStringLiteral("b.txt"), "bravo");
        files.write(QStringLiteral("c.txt"), "charlie");
        Result<CatalogueRequest> request = requestForFolder(files.path());
        EXPECT_TRUE(request.ok());
        request.value().crcOutput = true;
        ScriptedDialogs dialogs;
        // The answers wait here for the write-out's questions, the list's path and the text L, and
        // must be queued before it runs.
        dialogs.answerSaveFile(list).answerInput(QStringLiteral("L"));
        InlineWorkRunner runner;
        EXPECT_EQ(WriteCatalogue(*request, dialogs, runner, systemServices()).end, ActionEnd::Done);
    }
};

TEST(UpdateLoadedList, ShowsEachChangeWithItsStatusAndLoadsTheUpdatedList)
{
    WrittenFolder folder;
    Viewer v;
    EXPECT_FALSE(v.update());
    ASSERT_EQ(v.dialogs.messages().size(), 1);
    EXPECT_EQ(v.dialogs.messages()[0].text, viewertexts::updateNoList());
    v.dialogs.clearRecords();

    v.load(folder.list);
    v.dialogs.clearRecords();
    folder.files.write(QStringLiteral("b.txt"), "bravo, longer");
    QFile::remove(folder.files.file(QStringLiteral("c.txt")));
    folder.files.write(QStringLiteral("d.txt"), "delta");
    EXPECT_TRUE(v.update());
    // The unchanged a.txt gets no row and appears only in the count below, as the one そのまま. Of the
    // files there, b.txt and d.txt are the two that had to be read.
    EXPECT_EQ(v.column(0), (QStringList{"変更", "追加", "削除"}));
    EXPECT_EQ(v.column(2), (QStringList{"b.txt", "d.txt", "c.txt"}));
    EXPECT_EQ(v.grid.text(headingRow, 0), QStringLiteral("状態"));
    EXPECT_EQ(v.surface.countText,
              QStringLiteral("3 個のオブジェクト　追加 1・変更 1・削除 1・そのまま 1（読んだファイル 2）"));
    // Three records before, less c.txt, plus d.txt.
    EXPECT_EQ(v.state.List1Count(), 3) << "the updated list is the loaded one";
    EXPECT_TRUE(loadFactsBeside(folder.list, 3).matching());
    // The write-out's closing message, as a write-out shows it.
    ASSERT_FALSE(v.dialogs.messages().isEmpty());
    EXPECT_EQ(v.dialogs.messages().last().text, catalogue_text::finished());
}

TEST(UpdateLoadedList, AListWithoutFactsIsRefusedWithAMessageAndTheGridStays)
{
    WrittenFolder folder;
    ASSERT_TRUE(removeFactsBeside(folder.list).ok());
    Viewer v;
    v.load(folder.list);
    // Noted after the load, as a refused update must leave these rows standing.
    const int rows = v.grid.rows();
    v.dialogs.clearRecords();
    EXPECT_FALSE(v.update());
    ASSERT_EQ(v.dialogs.messages().size(), 1);
    EXPECT_EQ(v.dialogs.messages()[0].text, catalogue_text::updateNeedsFacts(QStringLiteral("cd01.CSV")));
    EXPECT_EQ(v.grid.rows(), rows);
}

TEST(Form2, TheUpdateButtonSaysItsWordAndUpdatesTheLoadedList)
{
    WrittenFolder folder;
    ScriptedDialogs dialogs;
    InlineWorkRunner runner;
    Form2 form({&dialogs, &runner, nullptr});
    auto *button = form.findChild<QToolButton *>(QStringLiteral("UpdateButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("更新"));
    EXPECT_FALSE(button->toolTip().isEmpty());
    // Inside the bar, clear of the new name's box and its label.
    const QRect box = form.findChild<QLineEdit *>(QStringLiteral("Text1"))->geometry();
    const QRect label = form.findChild<QLabel *>(QStringLiteral("Label1"))->geometry();
    EXPECT_FALSE(button->geometry().intersects(box));
    EXPECT_FALSE(button->geometry().intersects(label));
    EXPECT_LE(button->geometry().right(), form.findChild<QWidget *>(QStringLiteral("Frame1"))->width());

    // The click on the open button runs the whole load, so its answer has to be queued first.
    dialogs.answerOpenFile(folder.list);
    form.findChild<QToolButton *>(QStringLiteral("Command1"))->click();
    folder.files.write(QStringLiteral("e.txt"), "echo");
    button->click();
    // One file was added and nothing else touched, so it is the first row.
    EXPECT_EQ(form.grid().text(0, 0), QStringLiteral("追加"));
    EXPECT_EQ(form.grid().text(0, 2), QStringLiteral("e.txt"));
    EXPECT_FALSE(form.findChild<QWidget *>(QStringLiteral("Command9"))->isEnabled());
}

} // namespace
} // namespace zorvik::test
