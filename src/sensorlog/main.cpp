// sensorlog: reads and shows the ADC levels of the installation's loops.

#include "common/core/date_time_value.h"
#include "common/core/program_identity.h"
#include "common/core/standard_options.h"
#include "common/core/text_codec.h"
#include "common/widgets/qt_translations.h"
#include "common/widgets/screenshot_option.h"
#include "common/widgets/settings_problem_notice.h"
#include "sensorlog/core/adc_protocol.h"
#include "sensorlog/core/health_settings.h"
#include "sensorlog/core/startup_arguments.h"
#include "sensorlog/session/sensorlog_session.h"
#include "sensorlog/ui/USensorlog.h"
#include "sensorlog/ui/export_command_line.h"
#include "sensorlog/ui/health_command_line.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

using namespace sardon;
using namespace sardon::sensorlog;

namespace {

// Help text for the positional forms that parseStartupArguments reads. It is handed to
// describeProgram as the third text.
const char kStartForms[] =
    "Forms of the positional arguments:\n"
    "  sensorlog                  start with the saved settings\n"
    "  sensorlog /m               start minimised (also \\m or m, any case)\n"
    "  sensorlog FILE             show the data file FILE (the other settings as saved)\n"
    "  sensorlog ADDRESS LOOP [SOURCE [FILE-OR-SERVER [BEGIN-DATE BEGIN-TIME\n"
    "            [END-DATE END-TIME [PERIOD [GRAPH-TYPE [LEFT TOP [HEIGHT [BAR-WIDTH]]]]]]]]]\n"
    "                             the graph of one sensor, for another program:\n"
    "                             SOURCE 0 file, 1 server (default 1); FILE-OR-SERVER\n"
    "                             default 127.0.0.1 (port 3000); dates DD.MM.YYYY or\n"
    "                             DD.MM.YY, times HH:MM:SS; PERIOD 0..10 (default 5,\n"
    "                             the last hour); GRAPH-TYPE 0 minimum-maximum,\n"
    "                             1 averaged (default); LEFT TOP default centred;\n"
    "                             HEIGHT default 740; BAR-WIDTH above 0 draws a histogram.\n"
    "                             Nothing is written to the settings in this mode.\n"
    "  Example: sensorlog 5 2     device 5, loop 2 from 127.0.0.1 for the last hour";

// Keeps the option handles made at registration, so they can be read after parsing. The screenshot
// handles are used again when the window is shown.
struct StartOptions
{
    StandardOptions standard;
    widgets::ScreenshotOptions screenshot;
};

// The options of an ordinary start. Further option sets (batch work that
// needs no window) are added by functions of their own beside this one.
StartOptions addStartOptions(QCommandLineParser &parser)
{
    describeProgram(parser, QStringLiteral(
        "Управление считыванием и просмотр АЦП: records and shows the ADC levels of the installation's\n"
        "loops. The window is in Russian."),
        QStringLiteral("the workstation's ADC service (TCP, 127.0.0.1 port 3000 by default) or an .acp data\n"
                       "file, and a display for the window (not for export and health checks)."),
        QString::fromUtf8(kStartForms));
    // The standard and screenshot options are registered before the positional argument, all on
    // the same parser.
    StartOptions options{StandardOptions(parser), widgets::addScreenshotOptions(parser)};
    parser.addPositionalArgument(QStringLiteral("arguments"),
                                 QStringLiteral("/m, a data file, or ADDRESS LOOP ... (see above)"));
    return options;
}

// The settings of this run: the saved ones, then what the command line chose.
void applyStartArguments(const TStartupArguments &start, TSensorlogSettings &settings)
{
    // A data file switches the source to file. An embedded graph below may override that again.
    if (!start.dataFile.isEmpty()) {
        settings.source = kSourceFile;
        settings.acpFile = start.dataFile;
    }
    // Embedded mode replaces the saved source, file or server, period and graph type. A server
    // always gets the fixed port 3000.
    if (const auto &g = start.embedded) {
        settings.source = g->source;
        if (g->source == kSourceFile)
            settings.acpFile = g->fileOrServer;
        else {
            settings.ipAddress = g->fileOrServer;
            settings.port = TEmbeddedGraph::kServerPort;
        }
        settings.periodIndex = g->periodIndex;
        // The period bounds are copied only as a pair. If either one is missing, the saved bounds
        // stay.
        if (g->begin && g->end) {
            settings.periodBegin = *g->begin;
            settings.periodEnd = *g->end;
        }
        settings.graphType = g->graphType;
        settings.histogram = g->histogramWidth > 0;
        // The width is copied only when it is above 0, so a histogram-free start keeps the saved
        // bar width.
        if (g->histogramWidth > 0)
            settings.histogramWidth = g->histogramWidth;
        // The embedded view always turns on scaling, both scroll bars, button captions and hiding
        // of deleted data, whatever was saved.
        settings.scaleY = true;
        settings.hScroll = true;
        settings.vScroll = true;
        settings.buttonCaptions = true;
        settings.hideDeleted = true;
    }
}

} // namespace

int main(int argc, char **argv)
{
    setProgramIdentity(QStringLiteral("sensorlog"));
    // Parsed before the application exists, so that --help and --version
    // need no display.
    QCommandLineParser parser;
    StartOptions options = addStartOptions(parser);
    const TExportOptions exportOptions = addExportOptions(parser);
    const THealthOptions healthOptions = addHealthOptions(parser);
    // A returned status ends the run at once with that code. Otherwise parsing succeeded and the
    // program continues.
    if (const std::optional<int> status = options.standard.parse(argc, argv))
        return *status;

    QApplication app(argc, argv);
    sardon::widgets::installQtTranslations(app);
    // Ties the windows to the menu entry (sardon-sensorlog.desktop) on the desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("sardon-sensorlog"));
    // Repeated now that the application object exists. The earlier call only served the parsing
    // above.
    setProgramIdentity(QStringLiteral("sensorlog"));

    // Parsed in every run, but only the window path below uses the result.
    const TStartupArguments start = parseStartupArguments(parser.positionalArguments(), datetime::now());
    const bool embedded = start.embedded.has_value();
    const bool commandLine = exportRequested(parser, exportOptions) || healthRequested(parser, healthOptions);
    // A window shows what is wrong with the settings file; the command line
    // leaves it to standard error.
    std::optional<widgets::TSettingsProblemNotice> problems;
    // The notice exists only for window runs. The later setWindow call relies on export and health
    // runs having returned before it.
    if (!commandLine)
        problems.emplace();

    TSensorlogSession session;
    // Export and health runs use the saved settings as loaded. The start arguments are applied
    // only for the window.
    session.loadSettings();
    // The remembered password is read only when a run actually calls this.
    const auto readRemembered = [&session] { return session.readRememberedPassword(); };
    // When export and health are both requested, export runs and health is skipped.
    if (exportRequested(parser, exportOptions))
        return runCommandLineExport(parser, exportOptions, session.settings(), session.settings().exportValueType,
                                    readRemembered);
    if (healthRequested(parser, healthOptions))
        return runCommandLineHealth(parser, exportOptions, healthOptions, session.settings(),
                                    session.loadHealthSettings(), readRemembered);
    // Copy, apply and store back, so the arguments from the command line take precedence over the
    // saved values for this run.
    TSensorlogSettings settings = session.settings();
    applyStartArguments(start, settings);
    session.setSettings(settings);
    if (embedded)
        session.setEmbeddedSensor(TSensorKey{start.embedded->address, start.embedded->loop});
    if (const std::optional<QString> remembered = readRemembered())
        session.setRememberedPassword(*remembered);

    TSensorlogForm form(session);
    problems->setWindow(&form);
    if (embedded) {
        const auto &g = *start.embedded;
        // A position is passed only when both left and top were given. With nullopt the form
        // chooses the placement itself.
        form.enterEmbeddedMode(g.height, g.left && g.top ? std::optional<QPoint>(QPoint(*g.left, *g.top))
                                                         : std::nullopt);
    } else {
        // An ordinary start puts the window at the top-left corner of its saved bounds.
        form.move(settings.bounds.topLeft());
    }
    // The data source is opened after the form has its mode and position, and before it is shown.
    session.OpenDataSource();
    if (start.minimised)
        form.showMinimized();
    else
        form.show();
    widgets::scheduleScreenshot(form, parser, options.screenshot);
    const int rc = app.exec();
    // Normal geometry is preferred when valid, so a window maximised at exit still records its
    // restored size.
    session.keepWindowLayout(form.normalGeometry().isValid() ? form.normalGeometry() : form.geometry(),
                             form.columnWidths());
    // Saved after the layout is recorded, so the window's geometry and column widths go into the
    // saved settings.
    session.saveSettings();
    return rc;
}
