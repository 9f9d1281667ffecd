/*
 * Checks what the program opens for given command-line arguments, and that a window's size
 * survives a save and a restore. The first test asks startTargetOf() about real files in a
 * temporary folder, as the answer depends on what exists there. The second carries a size from one
 * widget to another through the application settings.
 */
#include "app/startup.h"
#include "app/windowswitcher.h"
#include "platform/ui/appsettings.h"
#include "testfiles.h"

#include <QDir>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zorvik;
using namespace zorvik::test;

TEST(Startup, AFolderOpensTheMainWindowThereAFileTheViewer)
{
    TempFolder folder;
    const QString list = folder.write(QStringLiteral("disc 1.CSV"), "x");
    const QString sub = folder.path() + QStringLiteral("/写真");
    ASSERT_TRUE(QDir().mkpath(sub));
    // Arguments before "--" are passed over and the name after it counts. A path that does not
    // exist falls back to the plain main window with an empty path.
    const struct {
        QStringList arguments;
        StartTarget::Kind kind;
        QString path;
    } cases[] = {
        {{}, StartTarget::MainWindow, {}},
        {{list}, StartTarget::Viewer, list},
        {{QUrl::fromLocalFile(list).toString()}, StartTarget::Viewer, list}, // as a file manager hands it over
        {{sub}, StartTarget::MainWindowAt, sub},
        {{QStringLiteral("-style"), QStringLiteral("--"), list}, StartTarget::Viewer, list},
        {{folder.path() + QStringLiteral("/gone.csv")}, StartTarget::MainWindow, {}},
    };
    for (const auto &c : cases) {
        const StartTarget target = startTargetOf(c.arguments);
        EXPECT_EQ(target.kind, c.kind) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(target.path, c.path) << c.arguments.join(u' ').toStdString();
    }
    // A relative name is taken from the working folder.
    const QString before = QDir::currentPath();
    // The working folder belongs to the whole process, so it is put back after the check.
    QDir::setCurrent(folder.path());
    EXPECT_EQ(startTargetOf({QStringLiteral("disc 1.CSV")}).path, list);
    QDir::setCurrent(before);
}

TEST(Startup, AWindowComesBackAtTheSizeItWasClosedAt)
{
    // The tests' settings live in a folder of their own, never the user's.
    EXPECT_FALSE(appSettings()->fileName().startsWith(QDir::homePath() + QStringLiteral("/.config")))
        << appSettings()->fileName().toStdString();
    QWidget first;
    first.resize(700, 450);
    first.show();
    saveWindowGeometry(first, QStringLiteral("probe"));
    // A fresh widget, so 700 by 450 can only come from the settings.
    QWidget next;
    EXPECT_TRUE(restoreWindowGeometry(next, QStringLiteral("probe")));
    EXPECT_EQ(next.size(), QSize(700, 450));
    QWidget other;
    EXPECT_FALSE(restoreWindowGeometry(other, QStringLiteral("never saved")));
}
