#include "sitedoc/model/graphic_base_loader.h"

#include "common/core/byte_io.h"
#include "common/core/file_io.h"
#include "common/core/text_codec.h"
#include "sitedoc/model/device_loop_gatherer.h"
#include "sitedoc/model/gbase_layout.h"
#include "sitedoc/model/plan_picture_loader.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace sardon::sitedoc {

EGraphicBaseError::EGraphicBaseError(int failedPlan, const QString &path)
    : sardon::Error(QStringLiteral("LoadPlanData"), QStringLiteral("Ошибка чтения файла ") + path)
    , m_failedPlan(failedPlan)
{
}

using io::ByteReader;
using namespace gbase;

QString gbase::directoryPath(const QString &directory)
{
    return directory.isEmpty() || directory.endsWith(QLatin1Char('/')) ? directory : directory + QLatin1Char('/');
}

QString gbase::planFileName(char prefix, int planIndex, const char *extension)
{
    return QLatin1Char(prefix) + QString::number(planIndex + 1) + QLatin1String(extension);
}

namespace {

// Plan files past this are not ours: the editor's largest bases hold tens of
// megabytes in all.
constexpr qint64 kMaxPlanFileBytes = qint64(1) << 30;

// Reads a whole file into out, reusing its storage; false when it cannot be
// opened or read. Plain system calls: a base has hundreds of small files, and
// QFile's per-file bookkeeping cost as much as reading them.
bool readFile(const QString &path, QByteArray &out)
{
    return io::readWholeFile(path, out, kMaxPlanFileBytes) == io::ReadStatus::Ok;
}

DevicePlace readDevicePlace(ByteReader &r)
{
    DevicePlace p;
    p.kind = r.int32();
    p.spare1 = r.int32();
    p.x = r.int32();
    p.y = r.int32();
    p.originX = r.int32();
    p.originY = r.int32();
    p.width = r.int32();
    p.height = r.int32();
    p.spare2 = r.int32();
    return p;
}

Rect16 readRect(ByteReader &r)
{
    Rect16 q;
    q.x1 = r.int32();
    q.y1 = r.int32();
    q.x2 = r.int32();
    q.y2 = r.int32();
    return q;
}

// Reads `count` records with `read` and appends them, after checking that they
// fit in what is left: a count larger than the file is a short file, never an
// allocation of that size. Returns the 1-based (first, last) positions where they
// landed: first = old size + 1, last = new size.
template <typename List, typename ReadOne>
bool appendRenumbered(ByteReader &r, List &list, std::int64_t count, std::size_t recordSize,
                      std::int32_t &first, std::int32_t &last, ReadOne readOne)
{
    first = static_cast<std::int32_t>(list.size()) + 1;
    if (count > 0) {
        if (!r.fits(count, recordSize))
            return false;
        // No reserve here: the lists grow over many small appends, and an exact
        // reserve each time would copy them over and over.
        for (std::int64_t i = 0; i < count; ++i)
            list.push_back(readOne(r));
    }
    last = static_cast<std::int32_t>(list.size());
    return r.ok();
}

// A loop as stored in the zone section and in "y" files: LoopFileRec,
// LoopPlaceRec and its detector marks. Appends the ShlRec to the plan.
bool readLoop(ByteReader &r, TMapRec &plan, TMonShleifs &loop)
{
    const char *record = r.take(kLoopFileRecSize + kLoopPlaceRecSize);
    if (!record)
        return false;
    const io::RecordView v(record);
    loop.address = v.int32(0);
    loop.loop = v.int32(4);
    loop.text = v.text(109, kLoopTextWidth);

    // Filled in place: a loop placement is large, and plans hold thousands.
    constexpr std::size_t at = kLoopFileRecSize;
    ShlRec &place = plan.loopPlaces.emplace_back();
    place.flag = v.byte(at);
    place.value = v.int32(at + 4);
    place.firstMark = v.int32(at + 8);
    place.lastMark = v.int32(at + 12);
    place.anchorX = v.int32(at + 16);
    place.anchorY = v.int32(at + 20);
    if (place.firstMark > 0) {
        const std::int64_t count = std::int64_t(place.lastMark) - place.firstMark + 1;
        const std::size_t first = plan.marks.size();
        place.firstMark = static_cast<std::int32_t>(first) + 1;
        if (count > 0) {
            if (!r.fits(count, kDetectorMarkSize)) {
                plan.loopPlaces.pop_back();
                return false;
            }
            const io::RecordView marks(r.take(static_cast<std::size_t>(count) * kDetectorMarkSize));
            // Sized once and filled in place: a plan holds thousands of marks.
            plan.marks.resize(first + static_cast<std::size_t>(count));
            DetectorMark *to = plan.marks.data() + first;
            for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
                const std::size_t m = i * kDetectorMarkSize;
                to[i] = {marks.byte(m), marks.int32(m + 1), marks.int32(m + 5)};
            }
        }
        place.lastMark = static_cast<std::int32_t>(plan.marks.size());
    }
    return true;
}

struct ZoneSectionTotals
{
    std::size_t loops = 0;
    std::size_t marks = 0;
    std::size_t points = 0;
};

// What the zone section will add to the plan's shared lists, found by walking
// it once without building anything: a plan holds thousands of loop placements,
// and growing their list step by step moved every one of them several times.
// Stops quietly where the section is damaged; the reading pass reports that.
ZoneSectionTotals countZoneSection(ByteReader r, std::int32_t zoneCount)
{
    constexpr std::size_t kLoopSize = kLoopFileRecSize + kLoopPlaceRecSize;
    ZoneSectionTotals totals;
    for (std::int32_t z = 0; z < zoneCount; ++z) {
        const char *head = r.take(kZoneFileRecSize + kZoneOutlineRecSize);
        if (!head)
            break;
        const io::RecordView zone(head);
        const std::int32_t loopCount = zone.int32(kZoneNameWidth + 256);
        const std::int32_t firstPoint = zone.int32(kZoneFileRecSize + 4);
        if (firstPoint > 0) {
            const std::int64_t count = std::int64_t(zone.int32(kZoneFileRecSize + 8)) - firstPoint + 1;
            if (count > 0) {
                if (!r.fits(count, kOutlinePointSize))
                    break;
                r.skip(static_cast<std::size_t>(count) * kOutlinePointSize);
                totals.points += static_cast<std::size_t>(count);
            }
        }
        if (loopCount > 0 && !r.fits(loopCount, kLoopSize))
            break;
        for (std::int32_t k = 0; k < loopCount; ++k) {
            const char *place = r.take(kLoopSize);
            if (!place)
                return totals;
            const io::RecordView loop(place + kLoopFileRecSize);
            const std::int32_t firstMark = loop.int32(8);
            if (firstMark > 0) {
                const std::int64_t count = std::int64_t(loop.int32(12)) - firstMark + 1;
                if (count > 0) {
                    if (!r.fits(count, kDetectorMarkSize))
                        return totals;
                    r.skip(static_cast<std::size_t>(count) * kDetectorMarkSize);
                    totals.marks += static_cast<std::size_t>(count);
                }
            }
            ++totals.loops;
        }
    }
    return totals;
}

bool readZone(ByteReader &r, TMapRec &plan)
{
    TMonObject zone;
    zone.name = r.text(kZoneNameWidth);
    r.skip(256);
    const std::int32_t loopCount = r.int32();
    zone.number = r.int32();

    RazdRec outline;
    r.skip(2);
    outline.attribute = r.word();
    outline.firstPoint = r.int32();
    outline.lastPoint = r.int32();
    outline.anchorX = r.int32();
    outline.anchorY = r.int32();
    r.skip(4);
    outline.outlinePresent = r.byte();
    r.skip(7);
    if (!r.ok())
        return false;
    if (outline.firstPoint > 0) {
        const std::int64_t count = std::int64_t(outline.lastPoint) - outline.firstPoint + 1;
        if (!appendRenumbered(r, plan.points, count, kOutlinePointSize, outline.firstPoint, outline.lastPoint, readRect))
            return false;
    }

    if (loopCount > 0) {
        if (!r.fits(loopCount, kLoopFileRecSize + kLoopPlaceRecSize))
            return false;
        zone.loops.reserve(static_cast<std::size_t>(loopCount));
    }
    plan.zones.push_back(std::move(zone));
    plan.zoneOutlines.push_back(std::move(outline));
    TMonObject &stored = plan.zones.back();
    for (std::int32_t k = 0; k < loopCount; ++k) {
        if (!readLoop(r, plan, stored.loops.emplace_back())) {
            stored.loops.pop_back();
            return false;
        }
    }
    return true;
}

bool readDevice(ByteReader &r, TMapRec &plan)
{
    // Filled in place; a device that does not fit whole is taken back.
    TMonRSDevices &device = plan.devices.emplace_back();
    device.name = r.text(kDeviceNameWidth);
    device.address = r.int32();
    device.typeName = r.text(kDeviceTypeWidth);
    device.version = r.text(kDeviceVersionWidth);
    device.text = r.text(kDeviceTextWidth);
    device.value1 = r.int32();
    const std::int32_t readers = r.int32();
    device.value2 = r.int32();
    const std::int32_t placed = r.int32();
    if (!r.ok()) {
        plan.devices.pop_back();
        return false;
    }
    device.readerCount = readers >= 1 && readers <= kMaxReaders ? readers : 0;
    device.readers.resize(static_cast<std::size_t>(device.readerCount));
    device.placementIndex = -1;
    if (placed >= 0) {
        const DevicePlace place = readDevicePlace(r);
        if (!r.ok()) {
            plan.devices.pop_back();
            return false;
        }
        plan.devicePlaces.push_back(place);
        device.placementIndex = static_cast<std::int32_t>(plan.devicePlaces.size()) - 1;
    }
    return true;
}

TGGoPoly closedPolygon(const std::vector<OutlinePoint> &points, std::size_t first, std::size_t last)
{
    TGGoPoly poly;
    poly.reserve(last - first + 2);
    for (std::size_t i = first; i <= last; ++i)
        poly.push_back({points[i].x1, points[i].y1});
    poly.push_back(poly.front());
    return poly;
}

bool readLink(ByteReader &r, TMapRec &plan)
{
    LabelObjRec link;
    const std::int32_t target = r.int32();
    r.skip(kLinkDroppedWidth);
    link.rectCount = r.int32();
    link.polygonFlag = r.byte();
    link.polygonLength = r.int32();
    link.itemCount = r.int32();
    for (auto &v : link.values)
        v = r.int32();
    for (auto &b : link.block)
        b = r.byte();
    link.flag = r.byte();
    if (!r.ok())
        return false;

    std::int32_t unusedFirst = 0, unusedLast = 0;
    if (!appendRenumbered(r, link.rects, link.rectCount, 16, unusedFirst, unusedLast, readRect))
        return false;
    if (!appendRenumbered(r, link.items, link.itemCount, 16, unusedFirst, unusedLast, readRect))
        return false;
    if (link.polygonLength > 0) {
        // The stored points are dropped: the polygon is rebuilt from the items.
        if (!r.fits(link.polygonLength, kLinkPolygonPointSize))
            return false;
        r.skip(static_cast<std::size_t>(link.polygonLength) * kLinkPolygonPointSize);
        if (!link.items.empty())
            link.polygon = closedPolygon(link.items, 0, link.items.size() - 1);
        link.polygonLength = static_cast<std::int32_t>(link.polygon.size());
    }
    plan.links.push_back(std::move(link));
    plan.linkTargets.push_back(target);
    return true;
}

void buildZonePolygons(TMapRec &plan)
{
    for (RazdRec &outline : plan.zoneOutlines) {
        outline.polygon.clear();
        if (!outline.outlinePresent || !outline.hasOutline()
            || static_cast<std::size_t>(outline.lastPoint) > plan.points.size())
            continue;
        outline.polygon = closedPolygon(plan.points, static_cast<std::size_t>(outline.firstPoint - 1),
                                        static_cast<std::size_t>(outline.lastPoint - 1));
    }
}

LoopExtraItem readExtraItem(ByteReader &r)
{
    LoopExtraItem item;
    for (auto &v : item.head)
        v = r.int32();
    item.caption = {r.int32(), r.int32()};
    item.angle = r.int32();
    for (auto &p : item.points)
        p = {r.int32(), r.int32()};
    for (auto &v : item.tail)
        v = r.int32();
    return item;
}

// What the routes of one plan may still take. Loops may name one entry
// together (the directory addresses entries by offset), and each gets its own
// copy; a damaged or hostile file naming one large entry from every loop
// would multiply its size in memory. The routes of a plan may therefore hold
// at most kRouteShareFactor times the strokes and text its file could hold.
constexpr std::int64_t kRouteShareFactor = 4;

struct RouteBudget
{
    std::int64_t strokes = 0;
    std::int64_t textBytes = 0;
};

enum class RouteEntry { Stored, Damaged, OverBudget };

// One kind-18 entry at the reader's position; stored only when read whole and
// within the budget.
RouteEntry readRouteEntry(ByteReader &r, ShlRec &loop, RouteBudget &budget)
{
    r.skip(kExtDirEntrySize);
    r.skip(kLoopFileRecSize);
    ShlRec ext;
    ext.extValue1 = r.int32();
    ext.extValue2 = r.int32();
    ext.caption = r.text(kExtCaptionWidth);
    const std::int32_t textLength = r.int32();
    const std::int32_t lastItem = r.int32();
    ext.extValue3 = r.int32();
    ext.extValue4 = r.int32();
    ext.extValue5 = r.int32();
    if (!r.ok())
        return RouteEntry::Damaged;
    const std::int64_t textBytes = std::max<std::int64_t>(textLength, 0);
    const std::int64_t count = lastItem >= 0 ? std::int64_t(lastItem) + 1 : 0;
    if (!r.fits(textBytes, 1) || !r.fits(count, kLoopExtraItemSize))
        return RouteEntry::Damaged;
    if (textBytes > budget.textBytes || count > budget.strokes)
        return RouteEntry::OverBudget;
    if (textBytes > 0) {
        const char *text = r.take(static_cast<std::size_t>(textBytes));
        ext.extText = sardon::text::fromCp1251(std::string_view(text, static_cast<std::size_t>(textBytes)));
    }
    if (count > 0) {
        if (!r.fits(count, kLoopExtraItemSize))
            return RouteEntry::Damaged;
        ext.items.reserve(static_cast<std::size_t>(count));
        for (std::int64_t i = 0; i < count; ++i)
            ext.items.push_back(readExtraItem(r));
    }
    if (!r.ok())
        return RouteEntry::Damaged;
    budget.textBytes -= textBytes;
    budget.strokes -= count;
    loop.extValue1 = ext.extValue1;
    loop.extValue2 = ext.extValue2;
    loop.extValue3 = ext.extValue3;
    loop.extValue4 = ext.extValue4;
    loop.extValue5 = ext.extValue5;
    loop.caption = std::move(ext.caption);
    loop.extText = std::move(ext.extText);
    loop.items = std::move(ext.items);
    return RouteEntry::Stored;
}

// The devices that have reader slots, by address and then by their order in
// the plan: a reader belongs to the first device in plan order with its address,
// type and a slot for its number. Matching each reader against every device
// made a plan with many of both quadratic.
class ReaderOwnerIndex
{
public:
    explicit ReaderOwnerIndex(const std::vector<TMonRSDevices> &devices)
    {
        for (std::size_t i = 0; i < devices.size(); ++i)
            if (!devices[i].readers.empty())
                m_entries.push_back({devices[i].address, i});
        std::sort(m_entries.begin(), m_entries.end());
    }

    TMonRSDevices *find(std::vector<TMonRSDevices> &devices, std::int32_t address, std::int32_t number,
                        const std::string &typeName) const
    {
        if (number < 1)
            return nullptr;
        auto it = std::lower_bound(m_entries.begin(), m_entries.end(), Entry{address, 0});
        for (; it != m_entries.end() && it->address == address; ++it) {
            TMonRSDevices &d = devices[it->index];
            if (static_cast<std::size_t>(number) <= d.readers.size() && d.typeName == typeName)
                return &d;
        }
        return nullptr;
    }

private:
    struct Entry
    {
        std::int32_t address;
        std::size_t index;
        friend auto operator<=>(const Entry &, const Entry &) = default;
    };
    std::vector<Entry> m_entries;
};

bool isPlainFile(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The numbers n of the plan files "m" n ".dat" in the directory, ascending.
std::vector<std::int32_t> planFileNumbers(const QString &dir)
{
    std::vector<std::int32_t> numbers;
    const QStringList names = QDir(dir).entryList({QStringLiteral("m*.dat")}, QDir::Files);
    for (const QString &name : names) {
        bool ok = false;
        const int n = QStringView(name).mid(1, name.size() - 5).toInt(&ok);
        if (ok && n > 0 && name == planFileName('m', n - 1))
            numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The number of plans to list for a count read from the index. A base whose
// plan files are all there is listed as counted, found with one look per
// file. Otherwise the list ends one plan after the highest plan file up to
// which at least half of the plan files are present: the plan data loading
// stops at the first missing file with its error, pictures of the plans after
// a gap still show, and a damaged count with a stray high-numbered file
// cannot make more plans than about twice the files that are there.
std::int32_t plansToList(const QString &dir, std::int32_t count)
{
    std::int32_t run = 0;
    while (run < count && isPlainFile(dir + planFileName('m', run)))
        ++run;
    if (run == count)
        return count;
    std::int64_t highest = 0;
    std::int64_t present = 0;
    for (const std::int32_t n : planFileNumbers(dir)) {
        ++present;
        if (2 * present >= n)
            highest = n;
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(count, highest + 1));
}

} // namespace

bool GraphicBaseLoader::readPlanFile(TMapRec &plan, const QByteArray &bytes, std::int32_t &outsideLoopCount)
{
    ByteReader r(bytes);
    r.skip(32);
    std::string name = r.text(kPlanNameWidth);
    std::string description = r.text(kPlanTextWidth);
    const std::int32_t number = r.int32();
    std::string secondText = r.text(kPlanTextWidth);
    const std::int32_t zoneCount = r.int32();
    const std::int32_t deviceCount = r.int32();
    const std::int32_t linkCount = r.int32();
    r.skip(8);
    outsideLoopCount = r.int32();
    r.skip(228);
    if (!r.ok())
        return false;
    plan.name = std::move(name);
    plan.description = std::move(description);
    plan.planNumber = number;
    plan.secondText = std::move(secondText);

    constexpr std::size_t kMinZone = kZoneFileRecSize + kZoneOutlineRecSize;
    if (zoneCount > 0) {
        if (!r.fits(zoneCount, kMinZone))
            return false;
        plan.zones.reserve(static_cast<std::size_t>(zoneCount));
        plan.zoneOutlines.reserve(static_cast<std::size_t>(zoneCount));
        const ZoneSectionTotals totals = countZoneSection(r, zoneCount);
        plan.loopPlaces.reserve(plan.loopPlaces.size() + totals.loops);
        plan.marks.reserve(plan.marks.size() + totals.marks);
        plan.points.reserve(plan.points.size() + totals.points);
    }
    for (std::int32_t z = 0; z < zoneCount; ++z)
        if (!readZone(r, plan))
            return false;

    if (deviceCount > 0) {
        if (!r.fits(deviceCount, kDeviceFileRecSize))
            return false;
        plan.devices.reserve(static_cast<std::size_t>(deviceCount));
        plan.devicePlaces.reserve(plan.devicePlaces.size() + static_cast<std::size_t>(deviceCount));
    }
    for (std::int32_t d = 0; d < deviceCount; ++d)
        if (!readDevice(r, plan))
            return false;

    if (linkCount > 0) {
        if (!r.fits(linkCount, kLinkHeadSize))
            return false;
        plan.links.reserve(static_cast<std::size_t>(linkCount));
        plan.linkTargets.reserve(static_cast<std::size_t>(linkCount));
    }
    for (std::int32_t l = 0; l < linkCount; ++l)
        if (!readLink(r, plan))
            return false;

    buildZonePolygons(plan);
    return true;
}

void GraphicBaseLoader::readReaderFile(TMapRec &plan, const QByteArray &bytes)
{
    ByteReader r(bytes);
    r.skip(kHeaderSize);
    std::optional<ReaderOwnerIndex> readerOwners;   // built at the first placed reader
    const std::int32_t groups = r.int32();
    for (std::int32_t g = 0; g < groups && r.ok(); ++g) {
        const std::int32_t records = r.int32();
        for (std::int32_t k = 0; k < records && r.ok(); ++k) {
            const std::int32_t address = r.int32();
            const std::int32_t number = r.int32();
            const std::int32_t placed = r.int32();
            ReaderSlot slot;
            slot.value = r.int32();
            slot.left = r.int32();
            slot.right = r.int32();
            slot.top = r.int32();
            slot.bottom = r.int32();
            r.skip(8);
            if (placed < 0) {
                r.skip(kReaderTypeWidth + 256);
                continue;
            }
            const std::string typeName = r.text(kReaderTypeWidth);
            r.skip(256);
            const DevicePlace place = readDevicePlace(r);
            if (!r.ok())
                return;
            if (!readerOwners)
                readerOwners.emplace(plan.devices);
            TMonRSDevices *device = readerOwners->find(plan.devices, address, number, typeName);
            if (!device)
                continue;
            plan.devicePlaces.push_back(place);
            slot.placementIndex = static_cast<std::int32_t>(plan.devicePlaces.size()) - 1;
            slot.pointX = slot.left;
            slot.pointY = slot.top;
            device->readers[static_cast<std::size_t>(number - 1)] = slot;
        }
    }
}

void GraphicBaseLoader::readOutsideLoopFile(TMapRec &plan, const QByteArray &bytes, std::int32_t outsideLoopCount)
{
    ByteReader r(bytes);
    if (r.fits(outsideLoopCount, kLoopFileRecSize + kLoopPlaceRecSize))
        plan.outsideLoops.reserve(static_cast<std::size_t>(outsideLoopCount));
    for (std::int32_t j = 0; j < outsideLoopCount; ++j) {
        if (!readLoop(r, plan, plan.outsideLoops.emplace_back())) {
            plan.outsideLoops.pop_back();
            return;
        }
    }
}

std::int64_t GraphicBaseLoader::readExtensionFile(TMapRec &plan, const QByteArray &bytes)
{
    ByteReader r(bytes);
    const auto size = static_cast<std::int64_t>(r.size());
    RouteBudget budget{kRouteShareFactor * size / static_cast<std::int64_t>(kLoopExtraItemSize),
                       kRouteShareFactor * size};
    std::int64_t skipped = 0;
    const std::int64_t entries = std::min<std::int64_t>(r.int32(), static_cast<std::int64_t>(plan.loopPlaces.size()));
    for (std::int64_t j = 0; j < entries && r.ok(); ++j) {
        const std::uint32_t offset = r.uint32();
        const std::int32_t kind = r.int32();
        if (!r.ok() || kind != kExtKindRoute)
            continue;
        // The entry is read through its own cursor, so the directory position
        // needs no restoring.
        ByteReader entry(bytes);
        entry.seek(offset);
        const RouteEntry read = readRouteEntry(entry, plan.loopPlaces[static_cast<std::size_t>(j)], budget);
        if (read == RouteEntry::Damaged)
            break;
        skipped += read == RouteEntry::OverBudget;
    }
    return skipped;
}

void GraphicBaseLoader::LoadGraphicBaseIndex(PlanModel &model, const QString &directory, bool withPictures)
{
    const QString dir = directoryPath(directory);
    QFile index(dir + QStringLiteral("ghbase.dat"));
    if (index.open(QIODevice::ReadOnly)) {
        // A short index still overwrites the bytes it holds: a file that reaches
        // the plan count is loaded with that count.
        const QByteArray head = index.read(kHeaderSize);
        std::copy(head.begin(), head.end(), model.indexHeader.begin());
    }
    ByteReader header(reinterpret_cast<const char *>(model.indexHeader.data()), model.indexHeader.size());
    header.seek(kHeaderPlanCountAt);
    std::int32_t planCount = header.int32();

    if (planCount <= 0) {
        model.plans.clear();
        return;
    }
    planCount = plansToList(dir, planCount);

    model.plans.clear();
    model.plans.resize(static_cast<std::size_t>(planCount));
    for (int i = 0; i < planCount; ++i)
        model.plans[static_cast<std::size_t>(i)].picture = withPictures ? loadPlanPicture(dir, i) : blankPlanPicture();
}

GraphicBaseLoadReport GraphicBaseLoader::LoadPlanData(PlanModel &model, const QString &directory)
{
    const QString dir = directoryPath(directory);
    GraphicBaseLoadReport report;
    QByteArray bytes;
    DeviceLoopGatherer deviceLoops;
    for (std::size_t i = 0; i < model.plans.size(); ++i) {
        TMapRec &plan = model.plans[i];
        const int n = static_cast<int>(i);
        const QString planPath = dir + planFileName('m', n);
        std::int32_t outsideLoopCount = 0;
        if (!readFile(planPath, bytes) || !readPlanFile(plan, bytes, outsideLoopCount))
            throw EGraphicBaseError(n, planPath);
        if (readFile(dir + planFileName('e', n), bytes))
            readReaderFile(plan, bytes);
        // A plan without outside loops reads nothing from its "y" file.
        if (outsideLoopCount > 0 && readFile(dir + planFileName('y', n), bytes))
            readOutsideLoopFile(plan, bytes, outsideLoopCount);
        if (readFile(dir + planFileName('k', n), bytes))
            report.routeEntriesSkipped += readExtensionFile(plan, bytes);
        deviceLoops.gather(plan);
    }
    return report;
}

} // namespace sardon::sitedoc
