#include "catalogue/form1.h"
#include "viewer/form2.h"
#include "app/startup.h"
#include "app/windowswitcher.h"
#include "platform/temporaryfiles.h"
#include "platform/texts.h"
#include "platform/timezone.h"
#include "platform/ui/qtdialogs.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTranslator>

int main(int argc, char *argv[])
{
    zorvik::settleTimeZone();
    QApplication app(argc, argv);
    QApplication::setApplicationName(zorvik::common_text::programName());
    QApplication::setWindowIcon(zorvik::zorvikIcon());

    // The program speaks Japanese, so Qt's own dialogs and buttons do too, whatever the locale.
    QTranslator qtTexts;
    (void)zorvik::installJapaneseQtTexts(qtTexts);

    zorvik::WindowSwitcher switcher([](zorvik::WindowSwitcher &target) -> QWidget * {
        auto *viewer = new zorvik::Form2;
        QObject::connect(viewer, &zorvik::Form2::mainWindowRequested, &target, &zorvik::WindowSwitcher::showMain,
                         Qt::DirectConnection);
        return viewer;
    });
    // `zorvik FOLDER` starts the main window there (it starts at the current
    // folder); `zorvik LIST.CSV` starts the viewer with the list loaded.
    const zorvik::StartTarget start = zorvik::startTargetOf(QApplication::arguments().mid(1));
    if (start.kind == zorvik::StartTarget::MainWindowAt)
        QDir::setCurrent(start.path);
    if (start.kind == zorvik::StartTarget::Viewer) {
        switcher.showViewer();
        if (auto *viewer = qobject_cast<zorvik::Form2 *>(switcher.currentWindow()))
            QMetaObject::invokeMethod(viewer, [viewer, path = start.path] { viewer->openList(path); },
                                      Qt::QueuedConnection);
    } else {
        switcher.showMain();
    }
    // Ended by a signal, or its window closed while work still writes, the
    // program leaves no hidden unfinished file behind.
    zorvik::removeTemporaryFilesOnSignals();
    const int status = app.exec();
    zorvik::removeTemporaryFiles();
    return status;
}
