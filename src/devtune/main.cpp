// devtune: the device configurator of the operator workstation.

#include "common/core/logging.h"
#include "common/core/program_identity.h"
#include "common/widgets/screenshot_option.h"
#include "devtune/ui/UDevtune.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

using namespace sardon;
using namespace sardon::devtune;

int main(int argc, char **argv)
{
    // The options are read before the GUI exists, so that --help and a
    // wrong option are answered without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    sardon::setProgramIdentity(QStringLiteral("devtune"));
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Конфигурирование приборов"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption verbosity(QStringList{QStringLiteral("v"), QStringLiteral("verbosity")},
        QStringLiteral("Log level: 0 warnings and errors, 1 also info, 2 also debug."), QStringLiteral("LEVEL"),
        QStringLiteral("0"));
    options.addOptions({help, verbosity});
    const QCommandLineOption version = sardon::addVersionOption(options);
    const auto screenshot = sardon::widgets::addScreenshotOptions(options);
    if (!options.parse(arguments)) {
        std::fprintf(stderr, "devtune: %s\n", qPrintable(options.errorText()));
        return 2;
    }
    if (options.isSet(help)) {
        std::fputs(qPrintable(options.helpText()), stdout);
        return 0;
    }
    sardon::answerVersion(options, version);
    bool numeric = false;
    const int level = options.value(verbosity).toInt(&numeric);
    if (!numeric || level < 0 || level > 2) {
        std::fprintf(stderr, "devtune: --verbosity takes 0, 1 or 2\n");
        return 2;
    }
    const int delayMs = options.value(screenshot.delay).toInt(&numeric);
    if (!numeric || delayMs < 0 || delayMs > 600000) {
        std::fprintf(stderr, "devtune: --screenshot-delay takes 0..600000 milliseconds\n");
        return 2;
    }
    sardon::applyVerbosity(level);

    QApplication app(argc, argv);
    // Ties the windows to the menu entry (sardon-devtune.desktop) on the desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("sardon-devtune"));

    TDevtuneForm form;
    form.show();
    sardon::widgets::scheduleScreenshot(form, options, screenshot);
    return app.exec();
}
