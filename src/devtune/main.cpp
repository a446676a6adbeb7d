// devtune: the device configurator of the operator workstation.

#include "common/core/program_identity.h"
#include "common/core/standard_options.h"
#include "common/widgets/screenshot_option.h"
#include "devtune/ui/UDevtune.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

using namespace sardon;
using namespace sardon::devtune;

int main(int argc, char **argv)
{
    sardon::setProgramIdentity(QStringLiteral("devtune"));
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Конфигурирование приборов"));
    sardon::StandardOptions standard(options);
    const auto screenshot = sardon::widgets::addScreenshotOptions(options);
    if (const std::optional<int> status = standard.parse(argc, argv))
        return *status;
    bool numeric = false;
    const int delayMs = options.value(screenshot.delay).toInt(&numeric);
    if (!numeric || delayMs < 0 || delayMs > 600000) {
        std::fprintf(stderr, "devtune: --screenshot-delay takes 0..600000 milliseconds\n");
        return 2;
    }

    QApplication app(argc, argv);
    // Ties the windows to the menu entry (sardon-devtune.desktop) on the desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("sardon-devtune"));

    TDevtuneForm form;
    form.show();
    sardon::widgets::scheduleScreenshot(form, options, screenshot);
    return app.exec();
}
