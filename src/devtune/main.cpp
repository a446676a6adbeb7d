// devtune: the device configurator of the operator workstation.

#include "common/core/program_identity.h"
#include "common/core/standard_options.h"
#include "common/widgets/qt_translations.h"
#include "common/widgets/screenshot_option.h"
#include "devtune/backup/backup_command.h"
#include "devtune/session/devtune_session.h"
#include "devtune/ui/UDevtune.h"
#include "common/widgets/settings_problem_notice.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCommandLineParser>

#include <cstdio>

using namespace sardon;
using namespace sardon::devtune;

int main(int argc, char **argv)
{
    // The program's identity is set first, before the options are described and before any
    // application object exists.
    sardon::setProgramIdentity(QStringLiteral("devtune"));
    QCommandLineParser options;
    sardon::describeProgram(options, QStringLiteral(
        "Конфигурирование приборов: reads and writes the configuration of the installation's devices\n"
        "through the R7700 workstation. The window is in Russian."),
        QStringLiteral("the R7700 workstation's automation server on the D-Bus session bus (or its\n"
                       "stand-in r7700sim), the operator's login in the settings, and a display for the window."));
    sardon::StandardOptions standard(options);
    const auto screenshot = sardon::widgets::addScreenshotOptions(options);
    const QCommandLineOption backupOption(QStringLiteral("backup"),
                                          QStringLiteral("Back up every device's configuration into the new folder DIR, "
                                                         "without a window; exit 0 when every device was read, 1 when some were not."),
                                          QStringLiteral("DIR"));
    const QCommandLineOption compareOption(QStringLiteral("compare"),
                                           QStringLiteral("Compare the installation with the backup in DIR, without a window; "
                                                          "the list goes to standard output; exit 0 equal, 1 differs, "
                                                          "2 usage, 3 no connection, 4 backup unreadable, 5 incomplete."),
                                           QStringLiteral("DIR"));
    const QCommandLineOption classOption(QStringLiteral("class-id"),
                                         QStringLiteral("Class identifier of the workstation's server (default: the standard one)."),
                                         QStringLiteral("GUID"));
    const QCommandLineOption timeoutOption(QStringLiteral("device-timeout"),
                                           QStringLiteral("Seconds one device may take over one command in a backup "
                                                          "or comparison (1..3600, default 120)."),
                                           QStringLiteral("SEC"));
    const QCommandLineOption keysOption(QStringLiteral("keys"),
                                        QStringLiteral("With --backup: read each device's keys too and keep them beside its configuration."));
    options.addOptions({backupOption, compareOption, classOption, timeoutOption, keysOption});
    // A status from parse ends the program at once with that status, before any application object
    // is made.
    if (const std::optional<int> status = standard.parse(argc, argv))
        return *status;
    // --keys has meaning only for a backup; given alone or with --compare it is a usage error.
    if (options.isSet(keysOption) && !options.isSet(backupOption)) {
        std::fprintf(stderr, "devtune: --keys goes with --backup\n");
        return sardon::devtune::backup::kExitUsage;
    }
    if (options.isSet(backupOption) || options.isSet(compareOption)) {
        using namespace sardon::devtune::backup;
        // Both options given: they exclude each other, so this is a usage error as well.
        if (options.isSet(backupOption) == options.isSet(compareOption)) {
            std::fprintf(stderr, "devtune: give either --backup or --compare\n");
            return kExitUsage;
        }
        TCommandOptions job;
        job.job = options.isSet(backupOption) ? TCommandOptions::Job::Backup : TCommandOptions::Job::Compare;
        // The folder is the value of whichever of the two options was given.
        job.folder = options.value(options.isSet(backupOption) ? backupOption : compareOption);
        job.classId = options.value(classOption);
        job.keys = options.isSet(keysOption);
        if (options.isSet(timeoutOption)) {
            bool ok = false;
            const int seconds = options.value(timeoutOption).toInt(&ok);
            // The value must read as a whole number in 1..3600; e.g. 90 becomes 90000 ms, while 0,
            // 3601 or text end with the usage status. Without the option, TCommandOptions' own
            // default timeout stays.
            if (!ok || seconds < 1 || seconds > 3600) {
                std::fprintf(stderr, "devtune: --device-timeout takes 1..3600 seconds\n");
                return kExitUsage;
            }
            job.deviceTimeoutMs = seconds * 1000;
        }
        // A core application without widgets: the command runs with no window.
        QCoreApplication app(argc, argv);
        std::string out, err;
        // RunCommand collects its output in strings; they reach standard output and standard error
        // only after it returns, and its status becomes the exit status.
        const int status = RunCommand(job, out, err);
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fwrite(err.data(), 1, err.size(), stderr);
        return status;
    }
    bool numeric = false;
    // The screenshot delay must read as 0..600000 ms; anything else ends with status 2 before the
    // window's application is made.
    const int delayMs = options.value(screenshot.delay).toInt(&numeric);
    if (!numeric || delayMs < 0 || delayMs > 600000) {
        std::fprintf(stderr, "devtune: --screenshot-delay takes 0..600000 milliseconds\n");
        return 2;
    }

    QApplication app(argc, argv);
    sardon::widgets::installQtTranslations(app);
    // Ties the windows to the menu entry (sardon-devtune.desktop) on the desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("sardon-devtune"));

    // Before anything reads settings (the session and its link read them at
    // once; each file is reported only once): the box waits for the window.
    sardon::widgets::TSettingsProblemNotice problems;
    // The session owns the settings and the trees; the window shows them.
    TDevtuneSession session;
    session.loadSettings();
    // The form is built on the session, whose settings are loaded by now.
    TDevtuneForm form(session);
    // Only now is there a window for the problem box to wait for.
    problems.setWindow(&form);
    form.show();
    // The screenshot is scheduled after show, so it has a shown window to take.
    sardon::widgets::scheduleScreenshot(form, options, screenshot);
    return app.exec();
}
