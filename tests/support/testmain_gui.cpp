#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own file dialogs, the same on every desktop, for the tests that drive them.
    qputenv("ZORVIK_NON_NATIVE_DIALOGS", "1");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
