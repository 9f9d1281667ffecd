#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvik"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/zorvik.svg")));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ZorvikVer1.12"));
    window.show();
    return app.exec();
}
