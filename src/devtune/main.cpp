// devtune: the device configurator of the operator workstation.

#include "common/widgets/screenshot_option.h"
#include "devtune/ui/UDevtune.h"

#include <QApplication>
#include <QCommandLineParser>

using namespace sardon;
using namespace sardon::devtune;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("devtune"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Конфигурирование приборов"));
    options.addHelpOption();
    const auto screenshot = sardon::widgets::addScreenshotOptions(options);
    options.process(app);

    TDevtuneForm form;
    form.show();
    sardon::widgets::scheduleScreenshot(form, options, screenshot);
    return app.exec();
}
