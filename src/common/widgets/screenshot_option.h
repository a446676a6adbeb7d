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

// When --screenshot was given: saves the window after the delay and quits.
void scheduleScreenshot(QWidget &window, const QCommandLineParser &parser, const ScreenshotOptions &options);

} // namespace sardon::widgets
