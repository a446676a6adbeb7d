/*
 * Registers the --screenshot and --screenshot-delay options on a parser and, once parsing is done,
 * arms a one-shot timer that grabs the window into an image file and ends the event loop. The
 * options returned by addScreenshotOptions must be the ones passed to scheduleScreenshot, because
 * the parser looks values up by those option objects.
 */
#include "common/widgets/screenshot_option.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <QImageWriter>
#include <QWidget>

#include <algorithm>
#include <cstdio>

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
    // A negative delay would never fire, and the program never end.
    const int delay = std::max(0, parser.value(options.delay).toInt());
    // The window is the timer's context, so the shot is dropped if the window is destroyed first;
    // file is captured by value because the local string is gone when the timer fires.
    QTimer::singleShot(delay, &window, [&window, file] {
        // QImageWriter chooses the image format from the file name's suffix, e.g. a .png name
        // gives a PNG.
        QImageWriter writer(file);
        if (!writer.write(window.grab().toImage())) {
            // A picture that was asked for and not made is a failure.
            std::fprintf(stderr, "cannot save the screenshot to %s: %s\n", qPrintable(file),
                         qPrintable(writer.errorString()));
            QCoreApplication::exit(1);
            return;
        }
        QApplication::quit();
    });
}

} // namespace sardon::widgets
