// sensorlog: reads and shows the ADC levels of the installation's loops.

#include "common/core/logging.h"
#include "common/core/program_identity.h"
#include "common/core/registry.h"
#include "common/core/text_codec.h"
#include "common/keyring/password_vault.h"
#include "common/widgets/screenshot_option.h"
#include "sensorlog/core/adc_protocol.h"
#include "sensorlog/session/sensorlog_session.h"
#include "sensorlog/ui/USensorlog.h"

#include <QApplication>
#include <QCommandLineParser>

using namespace sardon;
using namespace sardon::sensorlog;

namespace {

// The name the remembered password is kept under in the keyring.
const QString kRememberedPasswordName = QStringLiteral("HLM");

struct CommandLine
{
    bool minimised = false;
    std::optional<TSensorKey> embedded;
    std::optional<int> source;
    QString fileOrServer;
};

// "/m" starts minimised; a first argument that is a number starts the
// embedded graph of one sensor (address, loop, source, file or server);
// any other first argument is a data file.
CommandLine parseArguments(const QStringList &args)
{
    CommandLine line;
    if (args.isEmpty())
        return line;
    const QString first = args[0];
    if (first.compare(QStringLiteral("/m"), Qt::CaseInsensitive) == 0
        || first.compare(QStringLiteral("\\m"), Qt::CaseInsensitive) == 0
        || first.compare(QStringLiteral("m"), Qt::CaseInsensitive) == 0) {
        line.minimised = true;
        return line;
    }
    bool number = false;
    const int address = first.toInt(&number);
    if (!number) {
        line.source = kSourceFile;
        line.fileOrServer = first;
        return line;
    }
    bool loopNumber = false;
    const int loop = args.value(1).toInt(&loopNumber);
    if (!loopNumber || address < 0 || address > 255 || loop < 0 || loop > 255)
        return line; // a wrong loop abandons the embedded mode
    line.embedded = TSensorKey{std::uint8_t(address), std::uint8_t(loop)};
    bool sourceNumber = false;
    const int source = args.value(2).toInt(&sourceNumber);
    line.source = sourceNumber && (source == 0 || source == 1) ? source : kSourceRemote;
    line.fileOrServer = args.value(3, QStringLiteral("127.0.0.1"));
    return line;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Ties the windows to the menu entry (sardon-sensorlog.desktop) on the desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("sardon-sensorlog"));
    setProgramIdentity(QStringLiteral("sensorlog"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Управление считыванием и просмотр АЦП"));
    options.addHelpOption();
    const QCommandLineOption version = addVersionOption(options);
    const auto screenshot = widgets::addScreenshotOptions(options);
    const QCommandLineOption verbosity(QStringList{QStringLiteral("v"), QStringLiteral("verbosity")},
                                       QStringLiteral("0: problems only, 1: information, 2: debugging."),
                                       QStringLiteral("LEVEL"), QStringLiteral("0"));
    options.addOption(verbosity);
    options.addPositionalArgument(QStringLiteral("arguments"),
                                  QStringLiteral("/m, a data file, or: address loop [source [file-or-server]]"));
    options.process(app);
    answerVersion(options, version);
    bool levelOk = false;
    const int level = options.value(verbosity).toInt(&levelOk);
    if (!levelOk || level < 0 || level > 2) {
        std::fprintf(stderr, "sensorlog: -v takes 0, 1 or 2\n");
        return 2;
    }
    applyVerbosity(level);

    const CommandLine line = parseArguments(options.positionalArguments());
    Registry registry;
    RegistryKey key = registry.openKey(kSettingsKeyPath, true);
    TSensorlogSettings settings;
    QByteArray legacyPassword;
    settings.load(key, &legacyPassword);
    const bool embedded = line.embedded.has_value();
    if (line.source) {
        settings.source = *line.source;
        if (settings.source == kSourceFile)
            settings.acpFile = line.fileOrServer;
        else {
            settings.ipAddress = line.fileOrServer;
            settings.port = 3000;
        }
    }

    PasswordVault vault(QStringLiteral("sardon-sensorlog"));
    std::optional<QString> remembered = vault.read(kRememberedPasswordName);
    if (!remembered && !legacyPassword.isEmpty()) {
        // An older version kept the scrambled form in the settings file; the
        // scrambler undoes itself.
        remembered = text::fromCp1251ToQString(
            adc::scramblePassword(legacyPassword, settings.passwordKey).toStdString());
    }

    TSensorlogSession session;
    session.setSettings(settings);
    session.setEmbeddedSensor(line.embedded);
    if (remembered)
        session.setRememberedPassword(*remembered);

    TSensorlogForm form(session);
    session.OpenDataSource();
    if (line.minimised)
        form.showMinimized();
    else
        form.show();
    widgets::scheduleScreenshot(form, options, screenshot);
    const int rc = app.exec();

    if (!embedded) {
        settings.bounds = form.geometry();
        const std::vector<int> widths = form.columnWidths();
        for (int c = 0; c < kGridColumns && c < int(widths.size()); ++c)
            settings.gridWidths[std::size_t(c)] = std::max(1, widths[std::size_t(c)]);
        settings.save(key);
        if (const auto password = session.passwordToRemember())
            vault.write(kRememberedPasswordName, *password);
    }
    return rc;
}
