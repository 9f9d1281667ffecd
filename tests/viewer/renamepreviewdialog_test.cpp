/*
 * Opens the rename preview and answers it from inside. confirm and choose return only once the
 * dialog is closed, so each test first puts an event filter on the application, which waits for
 * the Show event of the dialog named RenamePreview and queues a call onto that dialog. The call
 * runs in the dialog's own event loop, reads the table, the summary and the buttons, and then
 * presses a button or rejects. What it read is kept outside the dialog for the checks that follow
 * the return. The first two tests write their plans by hand; the last gets its plan from
 * planRenames.
 */
#include "viewer/renamepreviewdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QMouseEvent>
#include <QTableView>

#include <functional>

#include <gtest/gtest.h>

using namespace zorvik;

namespace {

/// Once the preview shows, notes what it shows and presses one of its buttons.
class PressWhenShown final : public QObject {
public:
    // A filter on the application sees the events of every widget, which is needed because the
    // dialog has no pointer the test could reach. It must be in place before confirm is called.
    explicit PressWhenShown(QString button) : m_button(std::move(button)) { qApp->installEventFilter(this); }
    // Ends the watch with the enclosing block, so the next dialog is answered by the next block's
    // button alone.
    ~PressWhenShown() override { qApp->removeEventFilter(this); }
    QStringList cells;   ///< row by row, column by column
    QString summary;
    bool startEnabled = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        // Labels, buttons and the table get Show events too; the cast drops them and the object
        // name picks the one dialog meant.
        if (event->type() != QEvent::Show || !dialog || dialog->objectName() != QLatin1String("RenamePreview"))
            return false;
        // Queued, because the Show event arrives before the dialog waits for an answer: a press
        // made right here would come too early. With the dialog as context the call is dropped if
        // the dialog goes first.
        QMetaObject::invokeMethod(
            dialog,
            [this, dialog] {
                const QAbstractItemModel *model = dialog->findChild<QTableView *>()->model();
                for (int r = 0; r < model->rowCount(); ++r)
                    for (int c = 0; c < model->columnCount(); ++c)
                        cells << model->index(r, c).data().toString();
                summary = dialog->findChild<QLabel *>()->text();
                for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                    // Read before the press below, so for the start button itself the state is the
                    // one it had while the dialog was open.
                    if (button->text() == QStringLiteral("変更を開始"))
                        startEnabled = button->isEnabled();
                    if (button->text() == m_button)
                        button->click();
                }
            },
            Qt::QueuedConnection);
        // The event is only watched; true would keep the dialog from handling its own Show.
        return false;
    }

private:
    QString m_button;
};

// Takes marks and order as given, without the planner, so a test can show any mark it likes.
RenamePlan planOf(std::vector<PlannedRename> rows, std::vector<std::size_t> order)
{
    return {std::move(rows), std::move(order)};
}

} // namespace

TEST(RenamePreviewDialog, ShowsEveryRowWithItsMarkAndAnswersItsButtons)
{
    // Row 0 wants the name b.txt, which row 1 still holds, so the order is {1, 0} and row 0 names
    // index 1 as the row it waits for. On screen rows count from 1, so that index reads 2 行目.
    const RenamePlan plan = planOf({{{"/d", "a.txt", "b.txt"}, RenameMark::Ready, 1},
                                    {{"/d", "b.txt", "c.txt"}, RenameMark::Ready},
                                    {{"/d", "x.txt", "../y"}, RenameMark::RefusedName},
                                    {{"/d", "s.txt", "s.txt"}, RenameMark::Unchanged},
                                    // An undo row whose rename was never made.
                                    {{"/d", "n.txt", "o.txt"}, RenameMark::Unchanged}},
                                   {1, 0});
    RenamePreviewDialog preview;
    {
        PressWhenShown press(QStringLiteral("変更を開始"));
        EXPECT_TRUE(preview.confirm(plan, QStringLiteral("名前の変更の確認")));
        // Five cells a row: number, old name, new name, folder, status. The last two rows share
        // the mark Unchanged and differ in their words only because s.txt equals its new name
        // while n.txt and o.txt differ.
        EXPECT_EQ(press.cells, (QStringList{"1", "a.txt", "b.txt", "/d", "変更します（2 行目の後）",
                                            "2", "b.txt", "c.txt", "/d", "変更します",
                                            "3", "x.txt", "../y", "/d", "使えない名前です",
                                            "4", "s.txt", "s.txt", "/d", "名前が同じです",
                                            "5", "n.txt", "o.txt", "/d", "元の名前のままです（変更されていません）"}));
        // All five rows are accounted for: 2 ready, 1 refused, 2 unchanged.
        EXPECT_EQ(press.summary, QStringLiteral("変更する: 2 件　変更できない: 1 件（変更せずに飛ばします）　名前が同じ: 2 件"));
        EXPECT_TRUE(press.startEnabled);
    }
    {
        PressWhenShown press(QStringLiteral("キャンセル"));
        EXPECT_FALSE(preview.confirm(plan, QStringLiteral("名前の変更の確認")));
    }
    {
        // With nothing to make, only the cancel can be pressed.
        PressWhenShown press(QStringLiteral("キャンセル"));
        EXPECT_FALSE(preview.confirm(planOf({{{"/d", "x", ""}, RenameMark::RefusedName}}, {}), QStringLiteral("t")));
        EXPECT_FALSE(press.startEnabled);
    }
}

TEST(RenamePreviewDialog, SortsOnAHeadingShowsOnlyTheReadyRowsOnRequestAndCutsNoStatus)
{
    // Rows 0 and 3 have the same names on purpose: sorting on the old name leaves them tied, and
    // only the number column tells them apart.
    const RenamePlan plan = planOf({{{"/d", "b.txt", "x.txt"}, RenameMark::Ready},
                                    {{"/d", "c.txt", "y.txt"}, RenameMark::SameSource},
                                    {{"/d", "a.txt", "z.txt"}, RenameMark::Ready},
                                    {{"/d", "b.txt", "x.txt"}, RenameMark::Duplicate}},
                                   {0, 2});
    // A local class cannot use the function's variables by itself, so Look gets this by reference
    // and the results are still there when the dialog is gone.
    struct Seen {
        QStringList byName, readyOnly;
        bool statusesWhole = false;
        QString summary;
    } seen;
    class Look final : public QObject {
    public:
        explicit Look(Seen &seen) : m_seen(seen) { qApp->installEventFilter(this); }
        ~Look() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (event->type() != QEvent::Show || !dialog || dialog->objectName() != QLatin1String("RenamePreview"))
                return false;
            QMetaObject::invokeMethod(
                dialog,
                [this, dialog] {
                    auto *view = dialog->findChild<QTableView *>();
                    const QAbstractItemModel *model = view->model();
                    // Reads through the view's model, so the rows come in the order and number the
                    // user sees, sorted and filtered.
                    auto column = [model](int c) {
                        QStringList out;
                        for (int r = 0; r < model->rowCount(); ++r)
                            out << model->index(r, c).data().toString();
                        return out;
                    };
                    // Starts true and is lost at the first row whose status text, in the view's
                    // font, is not narrower than its column. It is measured before the filter
                    // hides rows, so all four statuses count.
                    m_seen.statusesWhole = true;
                    for (int r = 0; r < model->rowCount(); ++r)
                        m_seen.statusesWhole = m_seen.statusesWhole
                            && view->fontMetrics().horizontalAdvance(model->index(r, 4).data().toString())
                                < view->columnWidth(4);
                    // A click on 変更前の名前 sorts on it, ascending.
                    const QHeaderView *header = view->horizontalHeader();
                    // Five pixels past the left edge of section 1, at half the height; right on
                    // the edge the header would take the press for the start of a resize.
                    const QPointF at(header->sectionViewportPosition(1) + 5, header->height() / 2);
                    // The header sorts when the button is released over the section it was pressed
                    // on, so both events are needed. They go to the viewport, where a scroll area
                    // gets its mouse input.
                    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                        QMouseEvent click(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
                        QApplication::sendEvent(header->viewport(), &click);
                    }
                    m_seen.byName = column(0);
                    // Filters on top of the sorting just done, so the rows left over must keep
                    // their sorted order.
                    dialog->findChild<QCheckBox *>()->click();
                    m_seen.readyOnly = column(0);
                    m_seen.summary = dialog->findChild<QLabel *>()->text();
                    dialog->reject();
                },
                Qt::QueuedConnection);
            return false;
        }

    private:
        Seen &m_seen;
    } look(seen);
    RenamePreviewDialog preview;
    EXPECT_FALSE(preview.confirm(plan, QStringLiteral("t")));
    EXPECT_TRUE(seen.statusesWhole);
    // By old name: a.txt is number 3, the two b.txt are 1 and 4 in their former order, c.txt is 2.
    EXPECT_EQ(seen.byName, (QStringList{"3", "1", "4", "2"}));
    EXPECT_EQ(seen.readyOnly, (QStringList{"3", "1"}));
    // Taken while the filter hid two rows, yet it still counts all four.
    EXPECT_EQ(seen.summary, QStringLiteral("変更する: 2 件　変更できない: 1 件（変更せずに飛ばします）　重複: 1 件"));
}

namespace {

/// Two unconfirmed rows whose files are all there; a confirmation finds the second different.
class TwoUnconfirmedRows final : public RenameChoices {
public:
    // Plans at once, so plan() has both rows before the dialog first asks.
    TwoUnconfirmedRows() { replan(); }
    const RenamePlan &plan() const override { return m_plan; }
    void tick(std::size_t row, bool ticked) override
    {
        m_content.at(row).ticked = ticked;
        replan();
    }
    // Only the second row decides: the first stays unconfirmed for good here, and would keep the
    // button enabled after the confirmation.
    bool canConfirm() const override { return m_content[1].unconfirmed(); }
    void confirmOnDisk() override
    {
        ++confirmed;
        m_content[1].certainty = PairCertainty::DifferentOnDisk;
        replan();
    }
    int confirmed = 0;

private:
    // A disk made of a rule: the old names are taken and the new ones free, so no files have to be
    // created.
    class EveryNameOld final : public PlatformServices {
    public:
        bool nameTaken(const QString &path) override { return path.endsWith(QStringLiteral("old")); }
    };
    // Plans afresh from m_content after each change, so ticks and confirmations reach the dialog
    // only through the new plan.
    void replan()
    {
        EveryNameOld disk;
        m_plan = planRenames({{"/d", "a.old", "a.new"}, {"/d", "b.old", "b.new"}}, disk, m_content);
    }
    std::vector<RowContent> m_content{{PairCertainty::Unconfirmed}, {PairCertainty::Unconfirmed}};
    RenamePlan m_plan;
};

} // namespace

TEST(RenamePreviewDialog, AnUnconfirmedRowIsTickedInItsBoxAndTheButtonConfirmsThePairsOnDisk)
{
    TwoUnconfirmedRows choices;
    RenamePreviewDialog preview;
    QStringList before, ticked, afterConfirm;
    // Each flag starts as the opposite of what is expected, so the test fails if the dialog's call
    // never runs.
    bool startBefore = true, startTicked = false, confirmAfter = true;
    struct Watch final : QObject {
        std::function<void(QDialog *)> act;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (event->type() == QEvent::Show && dialog && dialog->objectName() == QLatin1String("RenamePreview"))
                QMetaObject::invokeMethod(dialog, [this, dialog] { act(dialog); }, Qt::QueuedConnection);
            return false;
        }
    } watch;
    const auto statuses = [](QDialog *dialog) {
        const QAbstractItemModel *model = dialog->findChild<QTableView *>()->model();
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, 4).data().toString();
        return out;
    };
    const auto button = [](QDialog *dialog, const QString &text) {
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        // The cast gives both returns one type, which the lambda needs to deduce its own.
        return static_cast<QPushButton *>(nullptr);
    };
    watch.act = [&](QDialog *dialog) {
        QAbstractItemModel *model = dialog->findChild<QTableView *>()->model();
        before = statuses(dialog);
        startBefore = button(dialog, QStringLiteral("変更を開始"))->isEnabled();
        EXPECT_TRUE(model->index(0, 0).flags() & Qt::ItemIsUserCheckable);
        EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        // Sets the check state through the model, the way a view does for a click in the box. Only
        // row 0 may change its status.
        EXPECT_TRUE(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
        ticked = statuses(dialog);
        startTicked = button(dialog, QStringLiteral("変更を開始"))->isEnabled();
        QPushButton *confirm = button(dialog, QStringLiteral("ディスクで内容を確認"));
        ASSERT_TRUE(confirm);
        confirm->click();
        afterConfirm = statuses(dialog);
        confirmAfter = confirm->isEnabled();
        button(dialog, QStringLiteral("変更を開始"))->click();
    };
    qApp->installEventFilter(&watch);
    EXPECT_TRUE(preview.choose(choices, QStringLiteral("名前の変更の確認")));
    qApp->removeEventFilter(&watch);

    EXPECT_EQ(before, (QStringList{"内容未確認（CRC-16のみ一致）", "内容未確認（CRC-16のみ一致）"}));
    EXPECT_FALSE(startBefore);
    EXPECT_EQ(ticked, (QStringList{"変更します（内容未確認、チェックあり）", "内容未確認（CRC-16のみ一致）"}));
    EXPECT_TRUE(startTicked);
    EXPECT_EQ(choices.confirmed, 1);
    // The tick on row 0 outlives the new plan, and row 1 is now known to differ, which leaves one
    // row ready.
    EXPECT_EQ(afterConfirm, (QStringList{"変更します（内容未確認、チェックあり）", "内容が異なります（ディスクで比較）"}));
    EXPECT_FALSE(confirmAfter) << "nothing left to confirm";
    EXPECT_EQ(choices.plan().readyCount(), 1u);
}
