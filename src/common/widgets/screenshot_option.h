#pragma once
// The programs' --screenshot FILE [--screenshot-delay MS]: save a picture of
// the main window after a while and exit (demos, documentation, checks).

#include <QCommandLineOption>

class QCommandLineParser;
class QWidget;

namespace sardon::widgets {

struct ScreenshotOptions
{
    QCommandLineOption file;
    QCommandLineOption delay;
};

ScreenshotOptions addScreenshotOptions(QCommandLineParser &parser);

// When --screenshot was given: saves the window after the delay (a negative
// one counts as 0) and quits; a picture that cannot be saved is said on
// standard error and the program exits with 1.
void scheduleScreenshot(QWidget &window, const QCommandLineParser &parser, const ScreenshotOptions &options);

} // namespace sardon::widgets
