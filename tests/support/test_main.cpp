// GoogleTest entry point with a Qt application object, so that tests can run
// the event loop, use timers, D-Bus and (in the GUI variant) widgets.

#include <gtest/gtest.h>

#ifdef SARDON_TEST_GUI
#include <QApplication>
using App = QApplication;
#else
#include <QCoreApplication>
using App = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    // Tests never need a display and never open files on the desktop, also
    // when ctest lists them at build time outside `./run test`.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SARDON_NO_SHELL_OPEN"))
        qputenv("SARDON_NO_SHELL_OPEN", "1");
    ::testing::InitGoogleTest(&argc, argv);
    App app(argc, argv);
    return RUN_ALL_TESTS();
}
