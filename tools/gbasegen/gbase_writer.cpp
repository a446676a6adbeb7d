/*
 * Writes a graphic base as binary files: the index ghbase.dat, then for each plan an "m" file and,
 * when needed, "e" reader, "y" outside-loop and "k" route files, plus a picture. Each plan is
 * first rebuilt by buildPlan, and the writers walk its records in the same orders: zone loops
 * before outside loops in loopPlaces, and readers by placement index. Every file is appended field
 * by field with ByteWriter, so the order of the calls is the file layout. The route file's
 * directory is reserved first and filled in by patching.
 */
#include "gbase_writer.h"

#include "common/core/byte_io.h"
#include "common/core/error.h"
#include "common/core/file_io.h"
#include "sitedoc/model/gbase_layout.h"
#include "plan_drawing.h"
#include "common/core/text_codec.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace sardon::sitedoc::gen {

using io::ByteWriter;
using namespace gbase;

namespace {

template <typename Ints>
void writeInts(ByteWriter &w, const Ints &values)
{
    for (std::int32_t v : values)
        w.int32(v);
}

// The initializer_list overload lets callers pass a braced list, which the template cannot deduce.
void writeInts(ByteWriter &w, std::initializer_list<std::int32_t> values) { writeInts<>(w, values); }

void writePoint(ByteWriter &w, const TPoint &p) { writeInts(w, {p.x, p.y}); }

void writeRect(ByteWriter &w, const Rect16 &r) { writeInts(w, {r.x1, r.y1, r.x2, r.y2}); }

void writePlace(ByteWriter &w, const DevicePlace &p)
{
    writeInts(w, {p.kind, p.spare1, p.x, p.y, p.originX, p.originY, p.width, p.height, p.spare2});
}

void writeLoopFileRec(ByteWriter &w, const TMonShleifs &loop)
{
    w.int32(loop.address);
    w.int32(loop.loop);
    // Fixed zero padding comes between the loop's numbers and its text; the text is written at
    // kLoopTextWidth.
    w.zeros(101);
    w.text(loop.text, kLoopTextWidth);
}

std::int32_t shifted(std::int32_t number, const WriteOptions &options)
{
    // Only positive numbers are shifted: 0 and below mean "no entries" and stay as they are. For
    // example, with a shift of 10, the range 3..5 is written as 13..15.
    return number > 0 ? number + options.numberShift : number;
}

// A zone's outline points and a loop's marks are stored alike: the 1-based
// numbers of the first and last entry in the plan list, then the anchor; the
// entries themselves follow the record.
void writeNumberedRange(ByteWriter &w, std::int32_t first, std::int32_t last, std::int32_t anchorX,
                        std::int32_t anchorY, const WriteOptions &options)
{
    writeInts(w, {shifted(first, options), shifted(last, options), anchorX, anchorY});
}

template <typename T, typename Write>
void writeNumbered(const std::vector<T> &list, std::int32_t first, std::int32_t last, Write write)
{
    // A first number of 0 or less writes nothing. The entries are read with at(), so a range past
    // the end of the list throws std::out_of_range. The shift applies only to the written numbers,
    // not to which entries are written.
    if (first <= 0)
        return;
    for (std::int32_t n = first; n <= last; ++n)
        write(list.at(static_cast<std::size_t>(n - 1)));
}

void writeLoop(ByteWriter &w, const TMapRec &plan, const TMonShleifs &loop, const ShlRec &place, const WriteOptions &options)
{
    writeLoopFileRec(w, loop);
    w.byte(place.flag);
    w.zeros(3);
    w.int32(place.value);
    writeNumberedRange(w, place.firstMark, place.lastMark, place.anchorX, place.anchorY, options);
    // Each mark is written as a kind byte followed by its two coordinates.
    writeNumbered(plan.marks, place.firstMark, place.lastMark, [&w](const DetectorMark &mark) {
        w.byte(mark.kind);
        writeInts(w, {mark.x, mark.y});
    });
}

} // namespace

QByteArray indexFile(std::int32_t planCount)
{
    ByteWriter w;
    w.zeros(kHeaderPlanCountAt);
    w.int32(planCount);
    // The header is kHeaderSize bytes in total; the 4 accounts for the plan count's int32.
    w.zeros(kHeaderSize - kHeaderPlanCountAt - 4);
    return w.data();
}

QByteArray planFile(const TMapRec &plan, const WriteOptions &options)
{
    ByteWriter w;
    w.zeros(32);
    w.text(plan.name, kPlanNameWidth);
    w.text(plan.description, kPlanTextWidth);
    w.int32(plan.planNumber);
    w.text(plan.secondText, kPlanTextWidth);
    w.int32(static_cast<std::int32_t>(plan.zones.size()));
    w.int32(static_cast<std::int32_t>(plan.devices.size()));
    w.int32(static_cast<std::int32_t>(plan.links.size()));
    w.zeros(8);
    w.int32(static_cast<std::int32_t>(plan.outsideLoops.size()));
    w.zeros(228);

    // shl walks loopPlaces through the zone loops in order. This matches buildPlan, which adds
    // each zone's loops before the next zone's.
    std::size_t shl = 0;
    for (std::size_t z = 0; z < plan.zones.size(); ++z) {
        const TMonObject &zone = plan.zones[z];
        const RazdRec &outline = plan.zoneOutlines.at(z);
        w.text(zone.name, kZoneNameWidth);
        w.zeros(256);
        w.int32(static_cast<std::int32_t>(zone.loops.size()));
        w.int32(zone.number);

        w.zeros(2);
        w.word(outline.attribute);
        writeNumberedRange(w, outline.firstPoint, outline.lastPoint, outline.anchorX, outline.anchorY, options);
        w.zeros(4);
        w.byte(outline.outlinePresent);
        w.zeros(7);
        writeNumbered(plan.points, outline.firstPoint, outline.lastPoint, [&w](const Rect16 &r) { writeRect(w, r); });
        for (const TMonShleifs &loop : zone.loops)
            writeLoop(w, plan, loop, plan.loopPlaces.at(shl++), options);
    }

    for (const TMonRSDevices &d : plan.devices) {
        w.text(d.name, kDeviceNameWidth);
        w.int32(d.address);
        w.text(d.typeName, kDeviceTypeWidth);
        w.text(d.version, kDeviceVersionWidth);
        w.text(d.text, kDeviceTextWidth);
        w.int32(d.value1);
        w.int32(d.readerCount);
        w.int32(d.value2);
        // 0 marks a drawn device and -1 an undrawn one. The placement record follows only for
        // drawn devices, so the record length depends on this flag.
        w.int32(d.placementIndex >= 0 ? 0 : -1);
        if (d.placementIndex >= 0)
            writePlace(w, plan.devicePlaces.at(static_cast<std::size_t>(d.placementIndex)));
    }

    for (std::size_t l = 0; l < plan.links.size(); ++l) {
        const LabelObjRec &link = plan.links[l];
        w.int32(plan.linkTargets.at(l));
        w.zeros(kLinkDroppedWidth);
        w.int32(static_cast<std::int32_t>(link.rects.size()));
        w.byte(link.polygonFlag);
        w.int32(link.polygonLength);
        w.int32(static_cast<std::int32_t>(link.items.size()));
        writeInts(w, link.values);
        for (std::uint8_t b : link.block)
            w.byte(b);
        w.byte(link.flag);
        for (const Rect16 &r : link.rects)
            writeRect(w, r);
        for (const Rect16 &r : link.items)
            writeRect(w, r);
        // Exactly polygonLength points are written. Any beyond the stored polygon are zero points,
        // so the count written above matches the data.
        for (std::int32_t k = 0; k < link.polygonLength; ++k)
            writePoint(w, static_cast<std::size_t>(k) < link.polygon.size() ? link.polygon[static_cast<std::size_t>(k)] : TPoint{});
    }
    return w.data();
}

// Groups placed reader slots for the "e" file. Slots are sorted by placement index, and
// consecutive slots of the same device share a group; a device whose readers are split by another
// device's forms more than one group. Each slot is added once, so the indexes are distinct and the
// sort order is fixed.
std::vector<ReaderGroup> readerGroups(const TMapRec &plan)
{
    struct Placed { std::int32_t placement; std::size_t device; std::size_t slot; };
    std::vector<Placed> placed;
    for (std::size_t d = 0; d < plan.devices.size(); ++d)
        for (std::size_t s = 0; s < plan.devices[d].readers.size(); ++s)
            if (plan.devices[d].readers[s].placementIndex >= 0)
                placed.push_back({plan.devices[d].readers[s].placementIndex, d, s});
    // The loader appends reader placements in file order, so the file lists them
    // in the order of their placement indexes.
    std::sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) { return a.placement < b.placement; });

    std::vector<ReaderGroup> groups;
    std::size_t lastDevice = SIZE_MAX;
    for (const Placed &p : placed) {
        const TMonRSDevices &device = plan.devices[p.device];
        const ReaderSlot &slot = device.readers[p.slot];
        if (p.device != lastDevice)
            groups.emplace_back();
        lastDevice = p.device;
        ReaderFileEntry e;
        e.address = device.address;
        // The slot index is 0-based; the file number is 1-based.
        e.number = static_cast<std::int32_t>(p.slot) + 1;
        e.value = slot.value;
        e.left = slot.left;
        e.right = slot.right;
        e.top = slot.top;
        e.bottom = slot.bottom;
        e.typeName = device.typeName;
        e.place = plan.devicePlaces.at(static_cast<std::size_t>(slot.placementIndex));
        groups.back().push_back(std::move(e));
    }
    return groups;
}

QByteArray readerFile(const std::vector<ReaderGroup> &groups)
{
    ByteWriter w;
    w.zeros(kHeaderSize);
    // The group count comes after a zeroed header; each group gives its entry count before its
    // entries.
    w.int32(static_cast<std::int32_t>(groups.size()));
    for (const ReaderGroup &group : groups) {
        w.int32(static_cast<std::int32_t>(group.size()));
        for (const ReaderFileEntry &e : group) {
            writeInts(w, {e.address, e.number, e.placed, e.value, e.left, e.right, e.top, e.bottom});
            w.zeros(8);
            w.text(e.typeName, kReaderTypeWidth);
            w.zeros(256);
            // The placement record follows an entry only when placed is not negative, as with
            // devices in the plan file.
            if (e.placed >= 0)
                writePlace(w, e.place);
        }
    }
    return w.data();
}

QByteArray outsideLoopFile(const TMapRec &plan, const WriteOptions &options)
{
    ByteWriter w;
    // Outside loops' placements start right after the zone loops' in loopPlaces. With 5 zone
    // loops, for example, outside loop 0 uses loopPlaces[5].
    const std::size_t first = static_cast<std::size_t>(plan.zoneLoopCount());
    for (std::size_t j = 0; j < plan.outsideLoops.size(); ++j)
        writeLoop(w, plan, plan.outsideLoops[j], plan.loopPlaces.at(first + j), options);
    return w.data();
}

// A loop has a route when any route field is set: a stroke, caption, text or nonzero value.
bool hasRoute(const ShlRec &l)
{
    return !l.items.empty() || !l.caption.empty() || !l.extText.empty() || l.extValue1 || l.extValue2 || l.extValue3
           || l.extValue4 || l.extValue5;
}

QByteArray extensionFile(const TMapRec &plan)
{
    // The pointer list follows the same order as loopPlaces, zone loops then outside loops, so
    // index j names the same loop in both.
    std::vector<const TMonShleifs *> loops;
    for (const TMonObject &zone : plan.zones)
        for (const TMonShleifs &loop : zone.loops)
            loops.push_back(&loop);
    for (const TMonShleifs &loop : plan.outsideLoops)
        loops.push_back(&loop);

    ByteWriter w;
    const std::size_t count = plan.loopPlaces.size();
    w.int32(static_cast<std::int32_t>(count));
    // The directory is reserved as zeros, with one entry per loop. Loops without a route keep a
    // zero entry, and loops with one have their offset and kind patched in below.
    const std::size_t directory = w.size();
    w.zeros(count * kExtDirEntrySize);
    for (std::size_t j = 0; j < count; ++j) {
        const ShlRec &l = plan.loopPlaces[j];
        if (!hasRoute(l))
            continue;
        const std::int32_t offset = static_cast<std::int32_t>(w.size());
        w.patchInt32(directory + j * kExtDirEntrySize, offset);
        w.patchInt32(directory + j * kExtDirEntrySize + 4, kExtKindRoute);
        // Each route record begins by repeating its own offset and kind.
        w.int32(offset);
        w.int32(kExtKindRoute);
        // When there are more placements than loops, the loop record is written as zeros so the
        // layout stays the same.
        if (j < loops.size())
            writeLoopFileRec(w, *loops[j]);
        else
            w.zeros(kLoopFileRecSize);
        // The text is converted to CP1251 first, so the length written below counts encoded bytes.
        const std::string text = sardon::text::toCp1251(l.extText);
        w.int32(l.extValue1);
        w.int32(l.extValue2);
        w.text(l.caption, kExtCaptionWidth);
        w.int32(static_cast<std::int32_t>(text.size()));
        // The stroke count is stored as one less than the number of strokes. For example, 3
        // strokes store 2, and no strokes store -1.
        w.int32(static_cast<std::int32_t>(l.items.size()) - 1);
        w.int32(l.extValue3);
        w.int32(l.extValue4);
        w.int32(l.extValue5);
        w.raw(text.data(), text.size());
        for (const LoopExtraItem &item : l.items) {
            writeInts(w, item.head);
            writePoint(w, item.caption);
            w.int32(item.angle);
            for (const TPoint &p : item.points)
                writePoint(w, p);
            writeInts(w, item.tail);
        }
    }
    return w.data();
}

void GraphicBaseWriter::writeFile(const QString &path, const QByteArray &bytes)
{
    // replaceFileContents returns a nonzero error number on failure, and that number is turned
    // into the message.
    if (const int error = sardon::io::replaceFileContents(path, bytes))
        throw sardon::Error({}, QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

void GraphicBaseWriter::write(const QString &directory, const BaseSpec &base, const WriteOptions &options)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(directory))
        throw sardon::Error({}, QStringLiteral("cannot create %1").arg(directory));
    const QString dir = directoryPath(directory);
    writeFile(dir + QStringLiteral("ghbase.dat"), indexFile(static_cast<std::int32_t>(base.plans.size())));
    for (std::size_t i = 0; i < base.plans.size(); ++i) {
        // File names use the 0-based plan index; error messages show it plus one.
        const int n = static_cast<int>(i);
        const PlanSpec &desc = base.plans[i];
        const TMapRec plan = buildPlan(desc);
        writeFile(dir + planFileName('m', n), planFile(plan, options));
        const std::vector<ReaderGroup> groups = readerGroups(plan);
        // The reader, outside-loop and route files are written only when their plan has such
        // content.
        if (!groups.empty())
            writeFile(dir + planFileName('e', n), readerFile(groups));
        if (!plan.outsideLoops.empty())
            writeFile(dir + planFileName('y', n), outsideLoopFile(plan, options));
        if (std::any_of(plan.loopPlaces.begin(), plan.loopPlaces.end(), hasRoute))
            writeFile(dir + planFileName('k', n), extensionFile(plan));
        bool pictureOk = true;
        switch (desc.picture.kind) {
        case PictureSpec::Kind::Metafile:
            pictureOk = writeMetafilePicture(dir + planFileName('g', n, ".emf"), desc.picture);
            break;
        case PictureSpec::Kind::Bitmap:
            pictureOk = writeBitmapPicture(dir + planFileName('g', n, ".bmp"), desc.picture);
            break;
        case PictureSpec::Kind::None:
            break;
        }
        // A picture writer that fails stops the whole write with an error; files already written
        // for earlier plans stay on disk.
        if (!pictureOk)
            throw sardon::Error({}, QStringLiteral("cannot write the picture of plan %1").arg(n + 1));
    }
}

} // namespace sardon::sitedoc::gen
