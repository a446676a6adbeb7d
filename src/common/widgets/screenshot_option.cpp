#include "common/widgets/screenshot_option.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <QWidget>

namespace sardon::widgets {

ScreenshotOptions addScreenshotOptions(QCommandLineParser &parser)
{
    ScreenshotOptions options{
        QCommandLineOption(QStringLiteral("screenshot"),
                           QStringLiteral("Save a picture of the main window to FILE after MS milliseconds and exit."),
                           QStringLiteral("FILE")),
        QCommandLineOption(QStringLiteral("screenshot-delay"), QStringLiteral("Delay for --screenshot."),
                           QStringLiteral("MS"), QStringLiteral("1500")),
    };
    parser.addOption(options.file);
    parser.addOption(options.delay);
    return options;
}

void scheduleScreenshot(QWidget &window, const QCommandLineParser &parser, const ScreenshotOptions &options)
{
    if (!parser.isSet(options.file))
        return;
    const QString file = parser.value(options.file);
    QTimer::singleShot(parser.value(options.delay).toInt(), &window, [&window, file] {
        window.grab().save(file);
        QApplication::quit();
    });
}

} // namespace sardon::widgets
