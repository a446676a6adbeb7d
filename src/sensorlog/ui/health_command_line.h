#pragma once
// sensorlog without a window: `--health --from ... --to ... [--data FILE |
// --server HOST:PORT] [--zone N] [--device N] [--type CODE] [--format
// html|xlsx|txt] --output PATH` writes the loop health review and exits, so
// that a timer can make one every night. The exit statuses are those of
// --export.

#include <QCommandLineOption>

#include "sensorlog/ui/export_command_line.h"

class QCommandLineParser;

namespace sardon::sensorlog {

struct THealthSettings;

struct THealthOptions
{
    QCommandLineOption health;
    QCommandLineOption zone;
    QCommandLineOption device;
    QCommandLineOption type;
    QCommandLineOption format;
};

THealthOptions addHealthOptions(QCommandLineParser &parser);
bool healthRequested(const QCommandLineParser &parser, const THealthOptions &options);

// Uses --data, --server, --timeout, --from, --to and --output of the export
// options. No sensor that the filter accepts: status 4, nothing written.
int runCommandLineHealth(const QCommandLineParser &parser, const TExportOptions &exportOptions,
                         const THealthOptions &options, const TSensorlogSettings &settings,
                         const THealthSettings &healthSettings, const TRememberedPassword &rememberedPassword = {});

} // namespace sardon::sensorlog
