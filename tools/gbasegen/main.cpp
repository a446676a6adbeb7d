// gbasegen DESCRIPTION.json OUTPUT_DIR: writes every file of a graphic base.
// gbasegen --symbols OUTPUT_DIR: writes the symbol sheets.

#include "common/core/error.h"
#include "gbase_writer.h"
#include "plan_drawing.h"

#include <QDir>

#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // Labels of bitmap pictures need fonts, never a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    constexpr char kUsage[] = "usage: gbasegen DESCRIPTION.json OUTPUT_DIR | gbasegen --symbols OUTPUT_DIR\n";
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::printf("%s\n"
                    "Writes a graphic base (ghbase.dat and the plan files, pictures included) from a JSON\n"
                    "description (format in docs/gbase.md) into OUTPUT_DIR, or with --symbols the symbol\n"
                    "sheets sensors.bmp and sens15.bmp. Exit status: 0 written, 1 failed, 2 wrong command line.\n",
                    kUsage);
        return 0;
    }
    if (args.size() != 3) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    if (args[1] == QLatin1String("--symbols")) {
        if (!QDir().mkpath(args[2]) || !sardon::sitedoc::gen::writeSymbolSheets(args[2])) {
            std::fprintf(stderr, "gbasegen: cannot write the symbol sheets into %s\n", qPrintable(args[2]));
            return 1;
        }
        return 0;
    }
    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "gbasegen: cannot open %s\n", qPrintable(args[1]));
        return 1;
    }
    try {
        const auto base = sardon::sitedoc::gen::parseBaseDescription(in.readAll());
        sardon::sitedoc::gen::GraphicBaseWriter::write(args[2], base);
    } catch (const sardon::Error &e) {
        std::fprintf(stderr, "gbasegen: %s: %s\n", qPrintable(args[1]), qPrintable(e.message()));
        return 1;
    }
    return 0;
}
