#pragma once
// sensorlog without a window: `--export FORMAT --sensor ADDRESS:LOOP --from
// ... --to ... [--data FILE.acp | --server HOST:PORT] --output PATH` writes
// one report and exits, for scheduled reporting.

#include <QCommandLineOption>
#include <QString>

#include <functional>
#include <optional>

class QCommandLineParser;

namespace sardon::sensorlog {

struct TSensorlogSettings;

// Exit codes of a command-line export.
enum TExportExit : int {
    kExportWritten = 0,
    kExportBadArguments = 2,
    kExportNoData = 3,       // the data file or the ADC service could not be read
    kExportNoSensor = 4,     // the sensor is not in the data
    kExportNotWritten = 5,   // the output could not be written
    kExportIncomplete = 6,   // written, but not everything fitted (zone reports' columns)
    kExportDataIncomplete = 7, // the service's load was cut and not completed in time; nothing written
};

struct TExportOptions
{
    QCommandLineOption format;
    QCommandLineOption sensor;
    QCommandLineOption from;
    QCommandLineOption to;
    QCommandLineOption data;
    QCommandLineOption server;
    QCommandLineOption output;
    QCommandLineOption values;
    QCommandLineOption timeout;
};

// Adds the options (and their help) to the parser.
TExportOptions addExportOptions(QCommandLineParser &parser);
bool exportRequested(const QCommandLineParser &parser, const TExportOptions &options);

// Where the password the window remembered comes from; asked only for an
// export from the ADC service, so that a file export never touches the keyring.
using TRememberedPassword = std::function<std::optional<QString>()>;

class TSensorlogSession;

// TIME of --from and --to: "dd.MM.yyyy hh:mm[:ss]", "dd.MM.yyyy" or ISO.
std::optional<double> parseCommandLineTime(const QString &text);
// "sensorlog: TEXT" on standard error.
void complainOnCommandLine(const QString &text);

// Opens the data source the options name (--data, --server, --timeout; else
// the configured one) into the session and waits for it to be loaded.
// kExportWritten when loaded, otherwise the status to exit with (the message
// is written).
int loadCommandLineData(const QCommandLineParser &parser, const TExportOptions &options,
                        const TSensorlogSettings &settings, const TRememberedPassword &rememberedPassword,
                        TSensorlogSession &session);

// Runs the export; storedValueType is EXPORTVALUETYPE (used when --values is
// not given; "ask" means both); the remembered password answers the ADC
// service when it asks. Messages go to standard error.
int runCommandLineExport(const QCommandLineParser &parser, const TExportOptions &options,
                         const TSensorlogSettings &settings, int storedValueType,
                         const TRememberedPassword &rememberedPassword = {});

} // namespace sardon::sensorlog
