// sitedoc: the plan documentation program of the operator workstation.

#include "common/core/allocator_tuning.h"
#include "common/core/program_identity.h"
#include "common/core/registry.h"
#include "common/core/standard_options.h"
#include "common/link/UR7700Client.h"
#include "common/widgets/qt_translations.h"
#include "common/widgets/screenshot_option.h"
#include "common/widgets/settings_problem_notice.h"
#include "sitedoc/reports/report_command_line.h"
#include "sitedoc/session/console_loader.h"
#include "sitedoc/session/exit_codes.h"
#include "sitedoc/session/password_hash.h"
#include "sitedoc/session/password_prompt.h"
#include "sitedoc/session/sitedoc_bus.h"
#include "sitedoc/session/sitedoc_session.h"
#include "sitedoc/ui/report_wiring.h"
#include "sitedoc/ui/unReportPlan.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>

#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

using namespace sardon;
using namespace sardon::sitedoc;

namespace {

// Reports from the command line, before any window: the stored settings give
// the base folder, the sections and the JPEG choice, the options the rest.
// The console data come from the workstation when it answers; without it the
// reports document the graphic base alone.
int runReports(const QCommandLineParser &options)
{
    QGuiApplication::setApplicationName(QStringLiteral("sitedoc"));
    const SitedocFolders folders = SitedocFolders::current();
    SitedocSettings settings;
    Registry registry;
    QString storedPassword;
    settings.load(registry.openKey(kSettingsKeyPath, false), &storedPassword);
    const reports::ReportCommandDefaults defaults = reportCommandDefaults(settings, folders);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The reports show the whole installation: the password that guards the
    // window guards them here too.
    if (const QString hash = TSitedocSession::programPasswordHashOf(storedPassword); !hash.isEmpty()) {
        const TPasswordGate gate =
            askProgramPassword([&hash](const QString &entry) { return PasswordHash::verify(hash, entry); });
        if (gate == TPasswordGate::Refused) {
            err << "sitedoc: wrong program password; no report written\n";
            return reports::kPasswordRefused;
        }
        if (gate == TPasswordGate::CannotAsk) {
            err << "sitedoc: a program password is set and standard input gave none; type it on a terminal "
                   "or give it as the first line of standard input (a pipe or a file readable only by you)\n";
            return reports::kPasswordNotGiven;
        }
    }
    const reports::ConsoleLoader loadConsole = [&err](PlanModel &model) {
        link::TR7700Client client;
        client.setRequestTimeout(TSitedocSession::kRequestTimeoutMs);
        return loadConsoleData(model, client, [&err](const QString &message) {
            err << "sitedoc: the workstation failed a request: " << message << "\n";
        });
    };
    return reports::runReportCommandLine(options, defaults, out, err, loadConsole);
}

} // namespace

int main(int argc, char **argv)
{
    // The server link receives the graphic base in messages of megabytes.
    sardon::keepLargeBuffersForReuse();
    // The workstation starts its plug-ins with "23" to have them register
    // only; the option parser is not shown it.
    const bool legacyRegister = argc > 1 && std::strcmp(argv[1], "23") == 0;
    std::vector<char *> parsed(argv, argv + argc);
    if (legacyRegister)
        parsed.erase(parsed.begin() + 1);

    sardon::setProgramIdentity(QStringLiteral("sitedoc"));
    QCommandLineParser options;
    describeProgram(options, QStringLiteral(
        "Система Автодокументирование: shows the installation's floor plans and builds documentation\n"
        "reports from them. The window is in Russian."),
        QStringLiteral("the graphic base's folder (set in the settings), the message server for the\n"
                       "client/server variant, and a display for the window."));
    StandardOptions standard(options);
    const QCommandLineOption registerOnly(QStringLiteral("register"),
        QStringLiteral("Write the plug-in registration and exit with code 138 (the same as a first argument \"23\")."));
    options.addOption(registerOnly);
    const auto screenshot = sardon::widgets::addScreenshotOptions(options);
    reports::addReportOptions(options);
    if (const std::optional<int> status = standard.parse(int(parsed.size()), parsed.data()))
        return *status;

    if (reports::reportRequested(options)) {
        // Plan images are drawn with fonts, which need a GUI platform; a
        // script has no display, so the off-screen one stands in.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return runReports(options);
    }

    QApplication app(argc, argv);
    sardon::widgets::installQtTranslations(app);
    QApplication::setApplicationName(QStringLiteral("sitedoc"));

    TSitedocBus bus;
    if (bus.claim() == TSitedocBus::Claim::RaisedOther)
        return kExitAlreadyRunning;
    const bool registerOnlyRun = legacyRegister || options.isSet(registerOnly);
    // A window run shows what is wrong with the settings file; registering
    // only leaves it to standard error.
    std::optional<sardon::widgets::TSettingsProblemNotice> problems;
    if (!registerOnlyRun)
        problems.emplace();
    {
        Registry registry;
        registerPlugin(registry, QCoreApplication::applicationFilePath());
        if (!registry.sync())
            std::fprintf(stderr, "sitedoc: %s\n", qPrintable(registry.errorString()));
    }
    if (registerOnlyRun)
        return kExitRegistered;

    TSitedocSession session(SitedocFolders::current());
    session.loadSettings();
    TfrmReportPlans window(session);
    problems->setWindow(&window);
    QObject::connect(&bus, &TSitedocBus::raiseRequested, &window, [&window] {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
        window.raise();
        window.activateWindow();
    });
    connectReports(window, session);
    window.show();
    sardon::widgets::scheduleScreenshot(window, options, screenshot);
    return app.exec();
}
