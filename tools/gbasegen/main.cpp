// gbasegen DESCRIPTION.json OUTPUT_DIR: writes every file of a graphic base.
// gbasegen --symbols OUTPUT_DIR: writes the symbol sheets.

#include "common/core/error.h"
#include "common/core/program_identity.h"
#include "common/core/standard_options.h"
#include "gbase_writer.h"
#include "plan_drawing.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // Labels of bitmap pictures need fonts, never a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    sardon::setProgramIdentity(QStringLiteral("gbasegen"));
    QCommandLineParser cli;
    sardon::describeProgram(cli, QStringLiteral(
        "Writes a graphic base (ghbase.dat and the plan files, pictures included) from a JSON\n"
        "description (format in docs/gbase.md) into OUTPUT_DIR, or with --symbols the symbol\n"
        "sheets sensors.bmp and sens15.bmp."),
        QStringLiteral("the description file and a folder to write into; no display (pictures are\n"
                       "drawn off screen)."),
        QStringLiteral("Exit status: 0 written, 1 failed, 2 wrong command line."));
    sardon::StandardOptions standard(cli);
    const QCommandLineOption symbolsOption(QStringLiteral("symbols"),
                                           QStringLiteral("Write the symbol sheets into OUTPUT_DIR instead."));
    cli.addOption(symbolsOption);
    cli.addPositionalArgument(QStringLiteral("DESCRIPTION.json"), QStringLiteral("The base's description."),
                              QStringLiteral("[DESCRIPTION.json]"));
    cli.addPositionalArgument(QStringLiteral("OUTPUT_DIR"), QStringLiteral("The folder to write into."));
    // When parse yields a status the program ends with it here, before any QGuiApplication is
    // built.
    if (const std::optional<int> status = standard.parse(argc, argv))
        return *status;
    // Built only after parsing: bitmap labels and symbol-sheet letters need it for their fonts,
    // and the offscreen platform set above keeps it from wanting a display.
    QGuiApplication app(argc, argv);
    const QStringList args = cli.positionalArguments();
    const bool symbols = cli.isSet(symbolsOption);
    // With --symbols args[0] is the output folder; otherwise args[0] is the description and
    // args[1] the folder. Any other count exits with 2, the wrong-command-line status.
    if (args.size() != (symbols ? 1 : 2)) {
        std::fprintf(stderr, "usage: gbasegen DESCRIPTION.json OUTPUT_DIR | gbasegen --symbols OUTPUT_DIR\n");
        return 2;
    }
    if (symbols) {
        // mkpath also succeeds when the folder already exists, and the short-circuit writes the
        // sheets only once the folder is in place.
        if (!QDir().mkpath(args[0]) || !sardon::sitedoc::gen::writeSymbolSheets(args[0])) {
            std::fprintf(stderr, "gbasegen: cannot write the symbol sheets into %s\n", qPrintable(args[0]));
            return 1;
        }
        return 0;
    }
    // Only the description is opened here: OUTPUT_DIR is left to GraphicBaseWriter::write, which
    // creates it when missing.
    QFile in(args[0]);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "gbasegen: cannot open %s\n", qPrintable(args[0]));
        return 1;
    }
    // A sardon::Error from parsing or writing becomes exit status 1, reported with the
    // description's path.
    try {
        const auto base = sardon::sitedoc::gen::parseBaseDescription(in.readAll());
        // Default WriteOptions, so numberShift stays 0 and stored numbers are written unshifted.
        sardon::sitedoc::gen::GraphicBaseWriter::write(args[1], base);
    } catch (const sardon::Error &e) {
        std::fprintf(stderr, "gbasegen: %s: %s\n", qPrintable(args[0]), qPrintable(e.message()));
        return 1;
    }
    return 0;
}
