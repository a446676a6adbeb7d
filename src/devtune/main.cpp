// devtune: the device configurator of the operator workstation.

#include "devtune/ui/UDevtune.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

using namespace sardon;
using namespace sardon::devtune;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("devtune"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Конфигурирование приборов"));
    options.addHelpOption();
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
        QStringLiteral("Save a picture of the main window to FILE after MS milliseconds and exit."),
        QStringLiteral("FILE"));
    const QCommandLineOption delay(QStringLiteral("screenshot-delay"), QStringLiteral("Delay for --screenshot."),
                                   QStringLiteral("MS"), QStringLiteral("1500"));
    options.addOption(screenshot);
    options.addOption(delay);
    options.process(app);

    TDevtuneForm form;
    form.show();
    if (options.isSet(screenshot)) {
        QTimer::singleShot(options.value(delay).toInt(), &form, [&] {
            form.grab().save(options.value(screenshot));
            QApplication::quit();
        });
    }
    return app.exec();
}
