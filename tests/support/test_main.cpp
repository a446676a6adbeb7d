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
    ::testing::InitGoogleTest(&argc, argv);
    App app(argc, argv);
    return RUN_ALL_TESTS();
}
