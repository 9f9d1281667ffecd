#include "viewer/renamepreviewdialog.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace zorvik;

namespace {

/// Once the preview shows, notes what it shows and presses one of its buttons.
class PressWhenShown final : public QObject {
public:
    explicit PressWhenShown(QString button) : m_button(std::move(button)) { qApp->installEventFilter(this); }
    ~PressWhenShown() override { qApp->removeEventFilter(this); }
    QStringList cells;   ///< row by row, column by column
    QString summary;
    bool startEnabled = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (event->type() != QEvent::Show || !dialog || dialog->objectName() != QLatin1String("RenamePreview"))
            return false;
        QMetaObject::invokeMethod(
            dialog,
            [this, dialog] {
                const QAbstractItemModel *model = dialog->findChild<QTableView *>()->model();
                for (int r = 0; r < model->rowCount(); ++r)
                    for (int c = 0; c < model->columnCount(); ++c)
                        cells << model->index(r, c).data().toString();
                summary = dialog->findChild<QLabel *>()->text();
                for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                    if (button->text() == QStringLiteral("変更を開始"))
                        startEnabled = button->isEnabled();
                    if (button->text() == m_button)
                        button->click();
                }
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    QString m_button;
};

RenamePlan planOf(std::vector<PlannedRename> rows, std::vector<std::size_t> order)
{
    return {std::move(rows), std::move(order)};
}

} // namespace

TEST(RenamePreviewDialog, ShowsEveryRowWithItsMarkAndAnswersItsButtons)
{
    const RenamePlan plan = planOf({{{"/d", "a.txt", "b.txt"}, RenameMark::Ready, 1},
                                    {{"/d", "b.txt", "c.txt"}, RenameMark::Ready},
                                    {{"/d", "x.txt", "../y"}, RenameMark::RefusedName},
                                    {{"/d", "s.txt", "s.txt"}, RenameMark::Unchanged}},
                                   {1, 0});
    RenamePreviewDialog preview;
    {
        PressWhenShown press(QStringLiteral("変更を開始"));
        EXPECT_TRUE(preview.confirm(plan, QStringLiteral("名前の変更の確認")));
        EXPECT_EQ(press.cells, (QStringList{"1", "a.txt", "b.txt", "/d", "変更します（2 行目の後）",
                                            "2", "b.txt", "c.txt", "/d", "変更します",
                                            "3", "x.txt", "../y", "/d", "使えない名前です",
                                            "4", "s.txt", "s.txt", "/d", "名前が同じです"}));
        EXPECT_EQ(press.summary, QStringLiteral("変更する: 2 件　変更できない: 1 件（変更せずに飛ばします）　名前が同じ: 1 件"));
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
