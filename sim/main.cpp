// r7700sim: stands in for the R7700 workstation's automation server on the
// D-Bus session bus, answering from an installation fixture.

#include "adc_service.h"
#include "adc_workstation_commands.h"
#include "idle_exit.h"
#include "installation_fixture.h"
#include "sitedoc_answers.h"
#include "message_service.h"
#include "r7700_server.h"

#include "common/core/allocator_tuning.h"
#include "common/core/logging.h"
#include "common/core/standard_options.h"
#include "common/core/error.h"
#include "common/core/program_identity.h"
#include "common/link/UIR7700Interfaces.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <memory>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Self-pipe: the signal handler only writes one byte here, and the event loop reads it through a
// QSocketNotifier. This way closeServer never runs inside the handler.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // write() can be called from a signal handler, and a lost byte only means that signal is not
    // acted on.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char **argv)
{
    // The message server and the base keeper pass whole graphic bases.
    sardon::keepLargeBuffersForReuse();
    sardon::setProgramIdentity(QStringLiteral("r7700sim"));

    QCommandLineParser cli;
    sardon::describeProgram(cli, QStringLiteral(
        "Stand-in for the R7700 workstation's automation server on the D-Bus session bus, with the\n"
        "workstation's ADC service and message server on TCP. Clients start it through D-Bus\n"
        "activation or attach to it when it runs."),
        QStringLiteral("a D-Bus session bus and an installation fixture (the installed demo installation\n"
                       "by default)."),
        QStringLiteral("Exit status: 0 closed, 1 the bus name could not be taken, 2 wrong command line."));
    // Level 1, the default, logs one line per call; 2 the whole texts.
    sardon::StandardOptions standard(cli, 1);
    const QCommandLineOption fixtureOption(QStringLiteral("fixture"),
                                           QStringLiteral("Installation fixture to answer from (default: the demo installation)."),
                                           QStringLiteral("FILE"));
    const QCommandLineOption classOption(QStringLiteral("class-id"),
                                         QStringLiteral("Server class identifier to serve (default %1).")
                                             .arg(QLatin1String(sardon::link::kR7700ServerClassId)),
                                         QStringLiteral("GUID"));
    const QCommandLineOption noEventsOption(QStringLiteral("no-events"),
                                            QStringLiteral("Offer no connection point for events (to try clients against such a server)."));
    const QCommandLineOption adcPortOption(QStringLiteral("adc-port"),
                                           QStringLiteral("TCP port of the ADC service stand-in on 127.0.0.1 (default 3000; 0: none)."),
                                           QStringLiteral("PORT"), QStringLiteral("3000"));
    const QCommandLineOption adcPasswordOption(QStringLiteral("adc-password"),
                                               QStringLiteral("Password the ADC service asks its clients for (default: none)."),
                                               QStringLiteral("TEXT"));
    const QCommandLineOption adcNoStorageOption(QStringLiteral("adc-no-storage"),
                                                QStringLiteral("The ADC service reports that it keeps no values."));
    const QCommandLineOption largeOption(QStringLiteral("devices"),
                                         QStringLiteral("Replace the fixture's devices by N devices of its types in turn "
                                                        "(a large installation, 1..255)."),
                                         QStringLiteral("N"));
    const QCommandLineOption idleOption(QStringLiteral("exit-when-idle"),
                                        QStringLiteral("Exit once no client (bus, ADC or message server) has been connected "
                                                       "for SECONDS (1..86400; the D-Bus service file passes it). "
                                                       "Default: run until the session ends."),
                                        QStringLiteral("SECONDS"));
    cli.addOptions({fixtureOption, largeOption, classOption, noEventsOption, adcPortOption, adcPasswordOption,
                    adcNoStorageOption, idleOption});
    sardon::sim::MessageService::addOptions(cli);
    // A status from parse means the program must exit with it now, before any application object
    // exists.
    if (const std::optional<int> status = standard.parse(argc, argv))
        return *status;
    QCoreApplication app(argc, argv);

    QString fixturePath = cli.value(fixtureOption);
    // With no --fixture and no demo installation found, the command line is treated as wrong and
    // the program exits with status 2.
    if (fixturePath.isEmpty())
        fixturePath = sardon::sim::InstallationFixture::defaultPath();
    if (fixturePath.isEmpty()) {
        std::fprintf(stderr, "r7700sim: no --fixture given and the demo installation was not found\n");
        return 2;
    }
    sardon::sim::InstallationFixture fixture;
    try {
        fixture = sardon::sim::InstallationFixture::load(fixturePath);
        // Both load and LargeInstallation can throw; either error exits 2 like a bad option.
        if (cli.isSet(largeOption)) {
            bool numeric = false;
            const int count = cli.value(largeOption).toInt(&numeric);
            if (!numeric || count < 1 || count > 255) {
                std::fprintf(stderr, "r7700sim: --devices takes 1..255\n");
                return 2;
            }
            fixture = sardon::sim::LargeInstallation(std::move(fixture), count);
        }
    } catch (const sardon::Error &e) {
        std::fprintf(stderr, "r7700sim: %s\n", qPrintable(e.message()));
        return 2;
    }

    sardon::sim::ServerOptions options;
    // normalizedGuid yields an empty string for text that is not a GUID, which the check below
    // turns into exit 2.
    options.classId = cli.isSet(classOption) ? sardon::link::normalizedGuid(cli.value(classOption))
                                             : QString::fromLatin1(sardon::link::kR7700ServerClassId);
    if (options.classId.isEmpty()) {
        std::fprintf(stderr, "r7700sim: --class-id is not a GUID\n");
        return 2;
    }
    options.offersEvents = !cli.isSet(noEventsOption);
    // 0 means no idle exit.
    int idleSeconds = 0;
    if (cli.isSet(idleOption)) {
        bool numeric = false;
        idleSeconds = cli.value(idleOption).toInt(&numeric);
        if (!numeric || idleSeconds < 1 || idleSeconds > 86400) {
            std::fprintf(stderr, "r7700sim: --exit-when-idle takes 1..86400 seconds\n");
            return 2;
        }
    }

    sardon::sim::R7700Server server(std::move(fixture), options);
    // finished is emitted once closeServer has heard from every sink or timed out, so every
    // orderly close ends the event loop here.
    QObject::connect(&server, &sardon::sim::R7700Server::finished, &app, &QCoreApplication::quit);

    // SIGTERM and SIGINT close the server the orderly way: CloseServer to
    // every client first.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        // The notifier is disabled after the first byte, so further signals do not start closing
        // again.
        QObject::connect(notifier, &QSocketNotifier::activated, &server, [&server, notifier] {
            char byte;
            [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
            notifier->setEnabled(false);
            qCInfo(sardon::sim::lcSimServer) << "signal received";
            server.closeServer();
        });
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESTART lets system calls interrupted by the signal resume instead of failing.
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }

    // Commands and element requests are registered before attach, so even the first request after
    // the name is taken finds them.
    sardon::sim::addAdcWorkstationCommands(server);
    sardon::sim::addSitedocRequests(server);

    // The ADC service on TCP, beside the automation server.
    bool portOk = false;
    const uint adcPort = cli.value(adcPortOption).toUInt(&portOk);
    // toUInt fails on signs and text. Port 0 means no ADC service.
    if (!portOk || adcPort > 65535) {
        std::fprintf(stderr, "r7700sim: --adc-port takes 0..65535\n");
        return 2;
    }
    std::unique_ptr<sardon::sim::AdcService> adc;
    if (adcPort != 0) {
        sardon::sim::AdcServiceOptions adcOptions;
        adcOptions.password = cli.value(adcPasswordOption);
        adcOptions.noStorageFile = cli.isSet(adcNoStorageOption);
        adc = std::make_unique<sardon::sim::AdcService>(
            sardon::sim::AdcInstallation::demo(&server.fixture()), adcOptions);
        // A busy port (another stand-in serves it) leaves the automation
        // server running: clients started by D-Bus activation need only that.
        try {
            // The service listens on the loopback address only.
            adc->listen(QHostAddress::LocalHost, quint16(adcPort));
        } catch (const sardon::Error &e) {
            std::fprintf(stderr, "r7700sim: no ADC service on port %u: %s\n", adcPort, qPrintable(e.message()));
            // Resetting leaves adc null, so the idle count ignores it and the rest runs without
            // it.
            adc.reset();
        }
    }

    // The message server with its base keeper on TCP; a busy port leaves the rest running.
    std::unique_ptr<sardon::sim::MessageService> messages;
    try {
        messages = sardon::sim::MessageService::fromOptions(cli);
    } catch (const sardon::Error &e) {
        std::fprintf(stderr, "r7700sim: no message server: %s\n", qPrintable(e.message()));
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    // The message server's objects are exported before attach takes the automation server's bus
    // name.
    if (messages)
        messages->exportOn(bus);
    try {
        server.attach(bus);
    } catch (const sardon::Error &e) {
        std::fprintf(stderr, "r7700sim: %s\n", qPrintable(e.message()));
        // Status 1 means the bus name or export failed, which matches the exit status described in
        // the help text.
        return 1;
    }
    qCInfo(sardon::sim::lcSimServer).noquote() << QStringLiteral("serving %1 as %2 from %3")
                                         .arg(options.classId, server.busName(), fixturePath);

    // With its bus gone (the session ended) there is no one left to serve.
    QTimer busCheck;
    // Checked once a second. quit() is called directly rather than closeServer, since with no bus
    // there are no sinks to send CloseServer to.
    QObject::connect(&busCheck, &QTimer::timeout, &app, [&bus, &app] {
        if (!bus.isConnected())
            app.quit();
    });
    busCheck.start(1000);

    std::unique_ptr<sardon::sim::IdleExit> idleExit;
    if (idleSeconds > 0) {
        idleExit = std::make_unique<sardon::sim::IdleExit>(
            [&server, &adc, &messages] {
                // Connections are counted across the bus, ADC and message servers together, so the
                // program is idle only when all three are empty.
                return server.clientCount() + (adc ? adc->clientCount() : 0) + (messages ? messages->clientCount() : 0);
            },
            std::chrono::seconds(idleSeconds));
        // Going idle takes the orderly path: CloseServer reaches any sinks, and then finished
        // quits the loop.
        QObject::connect(idleExit.get(), &sardon::sim::IdleExit::idle, &server, [&server, idleSeconds] {
            qCInfo(sardon::sim::lcSimServer) << "no client for" << idleSeconds << "s: closing";
            server.closeServer();
        });
    }

    return app.exec();
}
