// gbasedump DIR: prints a graphic base's plans and everything placed on them.

#include "common/core/program_identity.h"
#include "common/core/standard_options.h"
#include "sitedoc/model/gbase_layout.h"
#include "sitedoc/model/graphic_base_loader.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <string>

using namespace sardon::sitedoc;

namespace {

// Prints one loop on one line, with its placement if the plan has one. Mark numbers are 1-based
// into plan.marks: for example, firstMark 3 and lastMark 5 print marks[2], marks[3] and marks[4].
// The route line is printed only when the placement has strokes or a caption.
void printLoop(const char *indent, const TMonShleifs &loop, const ShlRec *place, const TMapRec &plan)
{
    std::printf("%sloop [%d/%d] \"%s\"", indent, loop.address, loop.loop, loop.text.c_str());
    if (!place) {
        std::printf(" (no placement)\n");
        return;
    }
    std::printf(" flag %u value %d anchor (%d, %d)", place->flag, place->value, place->anchorX, place->anchorY);
    // Marks are listed only when the last number fits within plan.marks, so the indexing in the
    // loop below stays inside the vector.
    if (place->hasMarks() && static_cast<std::size_t>(place->lastMark) <= plan.marks.size()) {
        std::printf(" marks %d..%d:", place->firstMark, place->lastMark);
        for (std::int32_t m = place->firstMark; m <= place->lastMark; ++m) {
            const DetectorMark &mark = plan.marks[static_cast<std::size_t>(m - 1)];
            std::printf(" %u@(%d,%d)", mark.kind, mark.x, mark.y);
        }
    }
    std::printf("\n");
    // An extValue2 of 1 puts the caption at every stroke; any other value prints it at the last
    // stroke.
    if (!place->items.empty() || !place->caption.empty())
        std::printf("%s  route: %zu strokes, groups %d, caption \"%s\" %s, frame %d, text \"%s\"\n", indent,
                    place->items.size(), place->extValue1, place->caption.c_str(),
                    place->extValue2 == 1 ? "at every stroke" : "at the last stroke", place->extValue3,
                    place->extText.c_str());
}

// Gives the loop placement at an index into plan.loopPlaces, or null when the index is negative or
// past the end. printLoop then prints "(no placement)".
const ShlRec *placeAt(const TMapRec &plan, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < plan.loopPlaces.size() ? &plan.loopPlaces[static_cast<std::size_t>(index)] : nullptr;
}

void printPlace(const DevicePlace &p)
{
    std::printf("kind %d at (%d, %d) cell (%d, %d) %dx%d", p.kind, p.x, p.y, p.originX, p.originY, p.width, p.height);
}

// Prints one plan and what lies on it: header, counts, zones with their loops, loops outside
// zones, devices with their readers, then links. Plans are printed 1-based.
void printPlan(const PlanModel &model, std::size_t index)
{
    const TMapRec &plan = model.plans[index];
    std::printf("Plan %zu: \"%s\" number %d\n", index + 1, plan.name.c_str(), plan.planNumber);
    if (!plan.description.empty())
        std::printf("  description: %s\n", plan.description.c_str());
    if (!plan.secondText.empty())
        std::printf("  second text: %s\n", plan.secondText.c_str());
    std::printf("  picture: %s %dx%d\n", plan.picture.isMetafile ? "metafile" : "bitmap", plan.picture.size.width(),
                plan.picture.size.height());
    std::printf("  %zu zones, %zu loops (%zu outside zones), %zu marks, %zu devices, %zu placements, %zu links\n",
                plan.zones.size(), plan.loopPlaces.size(), plan.outsideLoops.size(), plan.marks.size(),
                plan.devices.size(), plan.devicePlaces.size(), plan.links.size());
    for (std::size_t z = 0; z < plan.zones.size(); ++z) {
        const TMonObject &zone = plan.zones[z];
        // zoneOutlines runs in parallel with zones, so the zone's index also selects its outline.
        const RazdRec &outline = plan.zoneOutlines[z];
        std::printf("  zone %d \"%s\"", zone.number, zone.name.c_str());
        if (outline.hasOutline())
            std::printf(" outline points %d..%d as %s", outline.firstPoint, outline.lastPoint,
                        outline.outlinePresent ? "polygon" : "rectangles");
        else
            std::printf(" without outline");
        std::printf("\n");
        for (std::size_t k = 0; k < zone.loops.size(); ++k)
            printLoop("    ", zone.loops[k], placeAt(plan, ZoneLoopIndex(plan, static_cast<int>(z), static_cast<int>(k))), plan);
    }
    for (std::size_t j = 0; j < plan.outsideLoops.size(); ++j)
        printLoop("  outside ", plan.outsideLoops[j], placeAt(plan, OutsideLoopIndex(plan, static_cast<int>(j))), plan);
    for (const TMonRSDevices &d : plan.devices) {
        if (d.isAdditional())
            std::printf("  device (additional) \"%s\" type \"%s\" version \"%s\"", d.name.c_str(), d.typeName.c_str(), d.version.c_str());
        else
            std::printf("  device %d \"%s\" type \"%s\"", d.address, d.name.c_str(), d.typeName.c_str());
        // A negative or out-of-range placementIndex counts as "not drawn", so no bad index reaches
        // devicePlaces.
        if (d.placementIndex >= 0 && static_cast<std::size_t>(d.placementIndex) < plan.devicePlaces.size()) {
            std::printf(" drawn ");
            printPlace(plan.devicePlaces[static_cast<std::size_t>(d.placementIndex)]);
        } else {
            std::printf(" not drawn");
        }
        std::printf("\n");
        for (std::size_t r = 0; r < d.readers.size(); ++r) {
            const ReaderSlot &slot = d.readers[r];
            std::printf("    reader %zu value %d", r + 1, slot.value);
            if (slot.placementIndex >= 0 && static_cast<std::size_t>(slot.placementIndex) < plan.devicePlaces.size()) {
                std::printf(" drawn ");
                printPlace(plan.devicePlaces[static_cast<std::size_t>(slot.placementIndex)]);
            } else {
                std::printf(" not drawn");
            }
            std::printf("\n");
        }
    }
    // Link targets are 0-based plan indexes and are printed plus one. A target outside the loaded
    // plans prints "?" for the name; for example, target 4 with three plans prints "plan 5" and
    // "?".
    for (std::size_t l = 0; l < plan.links.size(); ++l) {
        const LabelObjRec &link = plan.links[l];
        const std::int32_t target = plan.linkTargets[l];
        const bool known = target >= 0 && static_cast<std::size_t>(target) < model.plans.size();
        std::printf("  link %zu to plan %d \"%s\": %zu rectangles, %zu %s, polygon of %d points\n", l + 1, target + 1,
                    known ? model.plans[static_cast<std::size_t>(target)].name.c_str() : "?", link.rects.size(),
                    link.items.size(), link.polygonFlag ? "vertices" : "segments", link.polygonLength);
    }
}

} // namespace

// Reads the index first, then the plan data. If plan loading throws, the plans read before the
// failure are still printed, and the exit status is 1.
int main(int argc, char **argv)
{
    // Pictures are read into images: fonts and no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The standard options are parsed before the application is created. A returned status, for
    // example after help or a bad option, ends the program at once.
    sardon::setProgramIdentity(QStringLiteral("gbasedump"));
    QCommandLineParser cli;
    sardon::describeProgram(cli, QStringLiteral(
        "Prints a graphic base: every plan with its zones, loops, marks, devices, readers and links."),
        QStringLiteral("the graphic base's folder; no display (pictures are read off screen)."),
        QStringLiteral("Exit status: 0 when the whole base loaded, 1 when it is missing or a plan file ends the\n"
                       "loading (the plans read before it are printed), 2 for a wrong command line."));
    sardon::StandardOptions standard(cli);
    cli.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("The folder holding ghbase.dat and the plan files."));
    if (const std::optional<int> status = standard.parse(argc, argv))
        return *status;
    // The application is created after the platform variable is set, because the platform is
    // chosen when the application starts.
    QGuiApplication app(argc, argv);
    if (cli.positionalArguments().size() != 1) {
        std::fprintf(stderr, "gbasedump: give one DIR; see --help\n");
        return 2;
    }
    const QString dir = cli.positionalArguments().constFirst();
    // A missing folder and a path that is not a folder get different messages; both exit with 1.
    if (!QFileInfo(dir).isDir()) {
        std::fprintf(stderr, "gbasedump: %s: %s\n", qPrintable(dir),
                     QFileInfo::exists(dir) ? "not a folder" : "no such folder");
        return 1;
    }
    // ghbase.dat is checked for here so that a folder without it gets a clear message instead of a
    // loader failure.
    if (!QFileInfo(gbase::directoryPath(dir) + QStringLiteral("ghbase.dat")).isFile()) {
        std::fprintf(stderr, "gbasedump: %s: no graphic base here (ghbase.dat is missing)\n", qPrintable(dir));
        return 1;
    }
    PlanModel model;
    GraphicBaseLoader::LoadGraphicBaseIndex(model, dir, true);
    int status = 0;
    QString failure;
    GraphicBaseLoadReport report;
    // Only EGraphicBaseError is caught. The partial model stays in place, and report keeps its
    // default value.
    try {
        report = GraphicBaseLoader::LoadPlanData(model, dir);
    } catch (const EGraphicBaseError &e) {
        failure = e.message();
        status = 1;
    }
    std::printf("Graphic base %s: %zu plans\n", qPrintable(dir), model.plans.size());
    for (std::size_t i = 0; i < model.plans.size(); ++i)
        printPlan(model, i);
    // stdout is flushed before the warnings go to stderr, so that when both streams share one
    // terminal, the dump comes before the messages.
    std::fflush(stdout);
    // A skipped route count is only a warning: it does not change the exit status.
    if (report.routeEntriesSkipped > 0)
        std::fprintf(stderr, "gbasedump: %lld loop route entries skipped: the routes would have held more than "
                             "their files\n", static_cast<long long>(report.routeEntriesSkipped));
    if (status != 0)
        std::fprintf(stderr, "gbasedump: %s\n", qPrintable(failure));
    return status;
}
