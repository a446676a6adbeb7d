/*
 * Draws report images of one plan onto a canvas kept between calls. wholePlan, zoneOnPlan and
 * deviceOnPlan each build a Selection of object indexes with palette colours and pass it to paint,
 * which sets up a PlanScene over the plan's lists and draws in two PlanPainter passes split by the
 * plan picture. A bitmap picture is merged pixel by pixel, a metafile through the view's picture
 * layer. The symbol sheets are loaded in the constructor and serve every image.
 */
#include "sitedoc/reports/plan_image.h"

#include "sitedoc/reports/report_state.h"

#include "common/core/error.h"
#include "sitedoc/planview/plan_painter.h"
#include "sitedoc/planview/plan_scene.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace sardon::sitedoc::reports {

using planview::ObjectKind;

namespace {

// Placement indexes of a device's readers that lie on the plan.
std::vector<int> placedReaders(const TMapRec &plan, const TMonRSDevices &device)
{
    // Reader slots with a negative or past-end placement index are skipped, so callers may index
    // devicePlaces with the result.
    std::vector<int> placed;
    for (const ReaderSlot &slot : device.readers)
        if (slot.placementIndex >= 0 && slot.placementIndex < static_cast<int>(plan.devicePlaces.size()))
            placed.push_back(slot.placementIndex);
    return placed;
}

bool validIndex(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

} // namespace

// What one image shows, each object with the colour it is drawn in.
struct PlanImagePainter::Selection
{
    // Each list is drawn in its own order within its layer, so a later entry paints over an
    // earlier one at the same place.
    std::vector<std::pair<int, QColor>> zones, links, loops, devices;
};

PlanImagePainter::PlanImagePainter(const QString &symbolSheetPath)
{
    if (!symbolSheetPath.isEmpty())
        m_sheets.load(symbolSheetPath);
}

QImage PlanImagePainter::blankImage()
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

namespace {

// A bitmap picture over the fills already on the canvas, white transparent: the
// same result as the plan view's transparent picture layer, in one pass and
// without a second picture-sized image.
void drawBitmapPicture(QImage &canvas, const QImage &bitmap)
{
    // Other formats are converted so that every row can be read as 32-bit QRgb values.
    const QImage source = bitmap.format() == QImage::Format_RGB32 || bitmap.format() == QImage::Format_ARGB32
        ? bitmap
        : bitmap.convertToFormat(QImage::Format_RGB32);
    // Only the overlap is copied: a picture larger than the canvas is cut, and a smaller one
    // leaves the rest of the canvas as it was.
    const int width = std::min(canvas.width(), source.width());
    const int height = std::min(canvas.height(), source.height());
    for (int y = 0; y < height; ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(canvas.scanLine(y));
        // Alpha is forced on before the test, so white counts as transparent whatever its alpha:
        // 0x00FFFFFF is skipped, 0x80FF0000 is written as 0xFFFF0000.
        for (int x = 0; x < width; ++x)
            if ((from[x] | 0xFF000000u) != 0xFFFFFFFFu)
                to[x] = from[x] | 0xFF000000u;
    }
}

} // namespace

QImage PlanImagePainter::paint(const TMapRec &plan, const Selection &selection)
{
    const QSize size = plan.picture.size;
    // A picture without size gives the blank square instead of an error.
    if (size.isEmpty())
        return blankImage();
    // A new canvas is made only when the size changes; a side over the limit leaves it null.
    if (m_canvas.size() != size) {
        m_canvas = QImage();
        if (size.width() <= kMaxPlanImageSide && size.height() <= kMaxPlanImageSide)
            m_canvas = QImage(size, QImage::Format_RGB32);
    }
    // Reached both for an oversized picture and for a failed allocation; the error names the
    // requested size.
    if (m_canvas.isNull())
        throw sardon::Error(QStringLiteral("PlanImage"),
                            QStringLiteral("Изображение плана не создано: %1 x %2 точек")
                                .arg(size.width())
                                .arg(size.height()));
    // The canvas is kept from image to image (a plan-sized allocation costs as
    // much as drawing); it is reused once the caller has dropped the last one.
    m_canvas.fill(Qt::white);

    // The scene only references the plan's lists, so the plan must stay unchanged until painting
    // ends.
    planview::PlanScene scene;
    scene.setZones(&plan.zoneOutlines, &plan.points);
    scene.setLoops(&plan.loopPlaces, &plan.marks);
    scene.setDevicePlacements(&plan.devicePlaces);
    scene.setLinks(&plan.links);
    const bool bitmap = !plan.picture.isMetafile;
    // A bitmap picture needs no prepared layer; it is merged directly after the first pass.
    const planview::PictureLayer picture = bitmap ? planview::PictureLayer{} : planview::preparePictureLayer(plan.picture);
    planview::PaintContext context;
    context.picture = &picture;
    context.sheets = &m_sheets;

    QPainter painter(&m_canvas);
    {
        // First pass, under the picture: zone outlines, then link figures, then a metafile picture
        // over them.
        planview::PlanPainter under(painter, scene, context);
        for (const auto &[i, colour] : selection.zones)
            under.paintZone(i, colour);
        for (const auto &[i, colour] : selection.links)
            under.paintLink(i, colour);
        if (!bitmap)
            under.paintPicture(m_canvas.rect());
    }
    if (bitmap) {
        // Pixels are written straight into the canvas, so the QPainter is ended before and started
        // again after.
        painter.end();
        drawBitmapPicture(m_canvas, plan.picture.bitmap);
        painter.begin(&m_canvas);
    }
    // Second pass, over the picture: loop detectors, then device symbols.
    planview::PlanPainter over(painter, scene, context);
    for (const auto &[i, colour] : selection.loops)
        over.paintLoop(i, colour, colour);
    for (const auto &[i, colour] : selection.devices)
        over.paintDevice(i, colour);
    painter.end();
    return m_canvas;
}

QImage PlanImagePainter::wholePlan(const TMapRec &plan, std::uint8_t sections, const PlanColors &colours)
{
    // Palette slots: 0 zones, 1 loops of zones, 2 other loops, 3 links, 4 device placements, 5
    // reader placements.
    Selection s;
    auto has = [sections](std::uint8_t bit) { return (sections & bit) != 0; };
    if (has(ReportSection::Zones))
        for (std::size_t i = 0; i < plan.zoneOutlines.size(); ++i)
            s.zones.emplace_back(static_cast<int>(i), toQColor(colours.color(0)));
    if (has(ReportSection::Links))
        for (std::size_t i = 0; i < plan.links.size(); ++i)
            s.links.emplace_back(static_cast<int>(i), toQColor(colours.color(3)));
    if (has(ReportSection::Loops)) {
        // The first zoneLoopCount loop places belong to zones: with a count of 3, places 0 to 2
        // take slot 1 and the rest slot 2; a negative count is taken as 0.
        const std::size_t zoneLoops = static_cast<std::size_t>(std::max(plan.zoneLoopCount(), 0));
        for (std::size_t i = 0; i < plan.loopPlaces.size(); ++i)
            s.loops.emplace_back(static_cast<int>(i), toQColor(colours.color(i < zoneLoops ? 1 : 2)));
    }
    if (has(ReportSection::Devices)) {
        // A placement is drawn as a reader when any device's reader slot points at it, whichever
        // device that is.
        std::vector<bool> reader(plan.devicePlaces.size(), false);
        for (const TMonRSDevices &device : plan.devices)
            for (int place : placedReaders(plan, device))
                reader[static_cast<std::size_t>(place)] = true;
        for (std::size_t i = 0; i < plan.devicePlaces.size(); ++i)
            s.devices.emplace_back(static_cast<int>(i), toQColor(colours.color(reader[i] ? 5 : 4)));
    }
    return paint(plan, s);
}

QImage PlanImagePainter::zoneOnPlan(const TMapRec &plan, int zone, const PlanColors &colours)
{
    Selection s;
    // The outline and the zone's loops are checked against separate lists, so a zone without an
    // outline still shows its loops.
    if (validIndex(zone, plan.zoneOutlines.size()))
        s.zones.emplace_back(zone, toQColor(colours.color(0)));
    if (validIndex(zone, plan.zones.size())) {
        const auto loops = plan.zones[static_cast<std::size_t>(zone)].loops.size();
        for (std::size_t k = 0; k < loops; ++k) {
            // ZoneLoopIndex maps the zone's k-th loop to its place in loopPlaces; a place outside
            // that list is skipped.
            const int place = ZoneLoopIndex(plan, zone, static_cast<int>(k));
            if (validIndex(place, plan.loopPlaces.size()))
                s.loops.emplace_back(place, toQColor(colours.color(1)));
        }
    }
    return paint(plan, s);
}

QImage PlanImagePainter::deviceOnPlan(const TMapRec &plan, int device, const PlanColors &colours)
{
    Selection s;
    if (!validIndex(device, plan.devices.size()))
        return paint(plan, s);
    const TMonRSDevices &d = plan.devices[static_cast<std::size_t>(device)];
    if (!d.isAdditional()) {
        // Loops are matched by the device's address in every zone and among the outside loops.
        auto addLoop = [&](int place) {
            if (validIndex(place, plan.loopPlaces.size()))
                s.loops.emplace_back(place, toQColor(colours.color(1)));
        };
        for (std::size_t z = 0; z < plan.zones.size(); ++z) {
            const auto &loops = plan.zones[z].loops;
            for (std::size_t k = 0; k < loops.size(); ++k)
                if (loops[k].address == d.address)
                    addLoop(ZoneLoopIndex(plan, static_cast<int>(z), static_cast<int>(k)));
        }
        for (std::size_t j = 0; j < plan.outsideLoops.size(); ++j)
            if (plan.outsideLoops[j].address == d.address)
                addLoop(OutsideLoopIndex(plan, static_cast<int>(j)));
        for (int place : placedReaders(plan, d))
            s.devices.emplace_back(place, toQColor(colours.color(5)));
    }
    // Added after the readers, so the device's own symbol is drawn over a reader symbol on the
    // same placement.
    if (validIndex(d.placementIndex, plan.devicePlaces.size()))
        s.devices.emplace_back(d.placementIndex, toQColor(colours.color(4)));
    return paint(plan, s);
}

} // namespace sardon::sitedoc::reports
