#include "catalogue/form1.h"
#include "viewer/form2.h"
#include "app/windowswitcher.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvik"));
    QApplication::setWindowIcon(zorvik::zorvikIcon());

    zorvik::WindowSwitcher switcher([]() -> QWidget * { return new zorvik::Form2; });
    switcher.showMain();
    return app.exec();
}
