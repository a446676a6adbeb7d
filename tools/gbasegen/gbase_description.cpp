/*
 * Turns a JSON description of a graphic base into per-plan specs, then into the plan records the
 * loader would build from the written files. JsonReader reads each level, from plan through zones,
 * loops, devices and links. A format error is raised as ParseError, and parseBaseDescription turns
 * it into sardon::Error naming the 1-based plan. buildPlan lays every zone loop into loopPlaces
 * before the outside loops, and every device placement before the reader placements; the writer
 * depends on both orders. Marks and outline points go into shared plan lists and are referred to
 * by 1-based first and last numbers.
 */
#include "gbase_description.h"

#include "common/core/error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>

namespace sardon::sitedoc::gen {

namespace {

// Appends items to a plan list whose entries the files number from 1, and
// gives the numbers of the first and the last of them.
template <typename T>
void appendNumbered(std::vector<T> &list, const std::vector<T> &items, std::int32_t &first, std::int32_t &last)
{
    // For example, a list of 4 entries given 3 items returns first 5 and last 7. Callers skip
    // empty items, which would give last one less than first.
    first = static_cast<std::int32_t>(list.size()) + 1;
    list.insert(list.end(), items.begin(), items.end());
    last = static_cast<std::int32_t>(list.size());
}

// The polygon through the first corners of the records, closed as the loader closes it.
TGGoPoly closedPolygon(const std::vector<Rect16> &vertices)
{
    // The vertices must not be empty, because front() is read at the end; both callers check this.
    // Three vertices give four points, the last a copy of the first.
    TGGoPoly polygon;
    polygon.reserve(vertices.size() + 1);
    for (const Rect16 &p : vertices)
        polygon.push_back({p.x1, p.y1});
    polygon.push_back(polygon.front());
    return polygon;
}

// Adds the loop to the zone's or the outside list, and its placement to plan.loopPlaces.
// Placements therefore follow the order in which buildPlan visits the loops.
void appendLoop(TMapRec &plan, const LoopSpec &desc, std::vector<TMonShleifs> &loops)
{
    loops.push_back({desc.address, desc.loop, desc.text, 0});
    ShlRec place;
    place.flag = desc.flag;
    place.value = desc.value;
    place.anchorX = desc.anchorX;
    place.anchorY = desc.anchorY;
    // A loop without marks keeps the default first and last numbers.
    if (!desc.marks.empty())
        appendNumbered(plan.marks, desc.marks, place.firstMark, place.lastMark);
    // Route fields are copied only when the description has a route; otherwise the placement keeps
    // its defaults and the writer's hasRoute finds nothing to write.
    if (desc.route) {
        const RouteSpec &r = *desc.route;
        place.extValue1 = r.value1;
        place.extValue2 = r.value2;
        place.extValue3 = r.value3;
        place.extValue4 = r.value4;
        place.extValue5 = r.value5;
        place.caption = r.caption;
        place.extText = r.text;
        place.items = r.items;
    }
    plan.loopPlaces.push_back(std::move(place));
}

} // namespace

// Zones come first, so loopPlaces holds all zone loops before the outside loops. That is the
// layout outsideLoopFile and extensionFile expect.
TMapRec buildPlan(const PlanSpec &desc)
{
    TMapRec plan;
    plan.name = desc.name;
    plan.description = desc.description;
    plan.secondText = desc.secondText;
    plan.planNumber = desc.number;

    for (const ZoneSpec &z : desc.zones) {
        TMonObject zone;
        zone.number = z.number;
        zone.name = z.name;
        RazdRec outline;
        outline.attribute = z.attribute;
        outline.anchorX = z.anchorX;
        outline.anchorY = z.anchorY;
        // outlinePresent follows the polygon flag even when there is no outline; the closed
        // polygon is built only when outline points exist.
        outline.outlinePresent = z.polygon ? 1 : 0;
        if (!z.outline.empty()) {
            appendNumbered(plan.points, z.outline, outline.firstPoint, outline.lastPoint);
            if (z.polygon)
                outline.polygon = closedPolygon(z.outline);
        }
        for (const LoopSpec &loop : z.loops)
            appendLoop(plan, loop, zone.loops);
        plan.zones.push_back(std::move(zone));
        plan.zoneOutlines.push_back(std::move(outline));
    }
    for (const LoopSpec &loop : desc.outsideLoops)
        appendLoop(plan, loop, plan.outsideLoops);

    for (const DeviceSpec &d : desc.devices) {
        TMonRSDevices device;
        device.name = d.name;
        device.address = d.address;
        device.typeName = d.typeName;
        device.version = d.version;
        device.text = d.text;
        device.value1 = d.value1;
        device.value2 = d.value2;
        // A reader count outside 1..kMaxReaders becomes 0, so the device has no reader slots and
        // every reader entry for it is skipped below.
        device.readerCount = d.readerCount >= 1 && d.readerCount <= kMaxReaders ? d.readerCount : 0;
        device.readers.resize(static_cast<std::size_t>(device.readerCount));
        if (d.place) {
            // The device's placement index is its position in devicePlaces at the moment it is
            // added.
            plan.devicePlaces.push_back(*d.place);
            device.placementIndex = static_cast<std::int32_t>(plan.devicePlaces.size()) - 1;
        }
        plan.devices.push_back(std::move(device));
    }
    // Reader placements come from the "e" file, after every device placement.
    for (std::size_t i = 0; i < desc.devices.size(); ++i) {
        TMonRSDevices &device = plan.devices[i];
        for (const ReaderSpec &r : desc.devices[i].readers) {
            // Reader numbers are 1-based and must fall within the device's count. An entry with
            // the same number as an earlier one replaces that slot's fields.
            if (r.number < 1 || r.number > device.readerCount)
                continue;
            // Because this loop runs after all devices, every reader placement index is larger
            // than every device placement index. For example, with two placed devices, the first
            // reader gets index 2.
            plan.devicePlaces.push_back(r.place);
            ReaderSlot &slot = device.readers[static_cast<std::size_t>(r.number - 1)];
            slot.placementIndex = static_cast<std::int32_t>(plan.devicePlaces.size()) - 1;
            slot.value = r.value;
            slot.left = r.left;
            slot.top = r.top;
            slot.right = r.right;
            slot.bottom = r.bottom;
            // The reader's point is taken from the top-left corner of its rectangle.
            slot.pointX = r.left;
            slot.pointY = r.top;
        }
    }

    for (const LinkSpec &l : desc.links) {
        LabelObjRec link;
        link.rects = l.rects;
        link.rectCount = static_cast<std::int32_t>(l.rects.size());
        link.items = l.items;
        link.itemCount = static_cast<std::int32_t>(l.items.size());
        link.polygonFlag = l.polygon ? 1 : 0;
        // With the polygon flag set, n items give a closed polygon of n+1 points. Otherwise the
        // polygon stays empty, and polygonLength is 0.
        if (l.polygon && !l.items.empty())
            link.polygon = closedPolygon(l.items);
        link.polygonLength = static_cast<std::int32_t>(link.polygon.size());
        link.values = l.values;
        link.flag = l.flag;
        plan.links.push_back(std::move(link));
        // linkTargets runs in parallel with links, one target per link.
        plan.linkTargets.push_back(l.target);
    }
    return plan;
}

// --- JSON ---------------------------------------------------------------------

namespace {

// Carries a reading error up to parseBaseDescription, which adds the plan number.
struct ParseError
{
    QString text;
};

class JsonReader
{
public:
    static bool has(const QJsonObject &o, const char *key) { return o.contains(QLatin1String(key)); }

    static QJsonArray array(const QJsonObject &o, const char *key) { return o.value(QLatin1String(key)).toArray(); }

    static QJsonObject object(const QJsonObject &o, const char *key) { return o.value(QLatin1String(key)).toObject(); }

    // Reads each object of the array under key.
    template <typename Read>
    static auto list(const QJsonObject &o, const char *key, Read read)
    {
        // The element type is whatever read returns. Entries that are not objects are read as
        // empty objects, so all their keys count as absent.
        std::vector<decltype(read(QJsonObject()))> out;
        for (const QJsonValue &v : array(o, key))
            out.push_back(read(v.toObject()));
        return out;
    }

    static std::int32_t integer(const QJsonObject &o, const char *key, std::int32_t fallback = 0)
    {
        // An absent key gives the fallback; any other non-number, including null, is an error.
        // Fractions are dropped toward zero, so 2.7 becomes 2.
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return fallback;
        if (!v.isDouble())
            throw ParseError{QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key))};
        return static_cast<std::int32_t>(v.toDouble());
    }

    static std::string text(const QJsonObject &o, const char *key)
    {
        // A missing or non-string value gives an empty string.
        return o.value(QLatin1String(key)).toString().toStdString();
    }

    // An array of exactly N numbers; what names it in the error.
    template <std::size_t N>
    static std::array<std::int32_t, N> numbers(const QJsonValue &v, const char *what)
    {
        const QJsonArray a = v.toArray();
        // A value that is not an array, or one of the wrong length, is rejected. Elements that are
        // not numbers become 0.
        if (!v.isArray() || a.size() != qsizetype(N))
            throw ParseError{QStringLiteral("\"%1\" must be an array of %2 numbers").arg(QLatin1String(what)).arg(N)};
        std::array<std::int32_t, N> out{};
        for (std::size_t i = 0; i < N; ++i)
            out[i] = static_cast<std::int32_t>(a[qsizetype(i)].toDouble());
        return out;
    }

    // The numbers under key into the fields, one each; an absent key leaves them as they are.
    template <typename... Fields>
    static void numbersInto(const QJsonObject &o, const char *key, Fields &...fields)
    {
        // The number of fields fixes the array length. For example, "anchor": [10, 20] sets
        // anchorX to 10 and anchorY to 20, and a three-number array is rejected.
        if (!has(o, key))
            return;
        const auto n = numbers<sizeof...(Fields)>(o.value(QLatin1String(key)), key);
        std::size_t i = 0;
        ((fields = n[i++]), ...);
    }

    static TPoint point(const QJsonObject &o, const char *key)
    {
        TPoint p;
        numbersInto(o, key, p.x, p.y);
        return p;
    }

    static std::vector<Rect16> rects(const QJsonObject &o, const char *key)
    {
        std::vector<Rect16> out;
        for (const QJsonValue &v : array(o, key)) {
            const auto n = numbers<4>(v, key);
            out.push_back({n[0], n[1], n[2], n[3]});
        }
        return out;
    }

    static DevicePlace place(const QJsonObject &o)
    {
        DevicePlace p;
        p.kind = integer(o, "kind");
        p.x = integer(o, "x");
        p.y = integer(o, "y");
        numbersInto(o, "origin", p.originX, p.originY);
        numbersInto(o, "size", p.width, p.height);
        return p;
    }

    static LoopExtraItem routeItem(const QJsonObject &o)
    {
        LoopExtraItem item;
        // head[0] is not set here and keeps its default; style and the from and to pairs fill
        // head[1] through head[5].
        item.head[1] = integer(o, "style");
        numbersInto(o, "from", item.head[2], item.head[3]);
        numbersInto(o, "to", item.head[4], item.head[5]);
        item.caption = point(o, "caption");
        item.angle = integer(o, "angle");
        const QJsonArray offsets = array(o, "offsets");
        // Each offset fills one entry of item.points; any entries beyond the given offsets keep
        // their defaults.
        if (offsets.size() > LoopExtraItem::kParallelLines)
            throw ParseError{QStringLiteral("a route item has at most 3 offsets")};
        for (qsizetype k = 0; k < offsets.size(); ++k) {
            const auto n = numbers<2>(offsets[k], "offsets");
            item.points[static_cast<std::size_t>(k)] = {n[0], n[1]};
        }
        return item;
    }

    static RouteSpec route(const QJsonObject &o)
    {
        RouteSpec r;
        numbersInto(o, "values", r.value1, r.value2, r.value3, r.value4, r.value5);
        r.caption = text(o, "caption");
        r.text = text(o, "text");
        r.items = list(o, "items", routeItem);
        return r;
    }

    static LoopSpec loop(const QJsonObject &o)
    {
        LoopSpec l;
        l.address = integer(o, "address");
        l.loop = integer(o, "loop");
        l.text = text(o, "text");
        l.flag = static_cast<std::uint8_t>(integer(o, "flag"));
        l.value = integer(o, "value");
        numbersInto(o, "anchor", l.anchorX, l.anchorY);
        for (const QJsonValue &v : array(o, "marks")) {
            const auto n = numbers<3>(v, "marks");
            // A mark is a [kind, x, y] triple. The kind is stored in one byte, so it must lie in
            // 0..255.
            if (n[0] < 0 || n[0] > 255)
                throw ParseError{QStringLiteral("a mark kind lies in 0..255")};
            l.marks.push_back({static_cast<std::uint8_t>(n[0]), n[1], n[2]});
        }
        if (has(o, "route"))
            l.route = route(object(o, "route"));
        return l;
    }

    static PictureSpec picture(const QJsonObject &o)
    {
        PictureSpec p;
        // A missing or non-string kind counts as "none".
        const QString kind = o.value(QLatin1String("kind")).toString(QStringLiteral("none"));
        if (kind == QLatin1String("emf"))
            p.kind = PictureSpec::Kind::Metafile;
        else if (kind == QLatin1String("bmp"))
            p.kind = PictureSpec::Kind::Bitmap;
        else if (kind != QLatin1String("none"))
            throw ParseError{QStringLiteral("picture kind is \"emf\", \"bmp\" or \"none\"")};
        // The size defaults to 800 by 600. It is checked only when a picture will be drawn, so a
        // plan with no picture accepts any size.
        p.width = integer(o, "width", 800);
        p.height = integer(o, "height", 600);
        if (p.kind != PictureSpec::Kind::None && (p.width < 1 || p.height < 1 || p.width > 20000 || p.height > 20000))
            throw ParseError{QStringLiteral("picture size lies in 1..20000")};
        p.rooms = rects(o, "rooms");
        p.lines = rects(o, "lines");
        p.labels = list(o, "labels", [](const QJsonObject &l) {
            return PictureLabel{integer(l, "x"), integer(l, "y"), text(l, "text")};
        });
        return p;
    }

    static ReaderSpec reader(const QJsonObject &o)
    {
        ReaderSpec r;
        r.number = integer(o, "number", 1);
        r.value = integer(o, "value");
        // "rect" is required: a missing value is not an array and raises an error. The number
        // defaults to 1, and a missing place gives an all-default placement.
        const auto rect = numbers<4>(o.value(QLatin1String("rect")), "rect");
        r.left = rect[0];
        r.top = rect[1];
        r.right = rect[2];
        r.bottom = rect[3];
        r.place = place(object(o, "place"));
        return r;
    }

    static DeviceSpec device(const QJsonObject &o)
    {
        DeviceSpec d;
        d.name = text(o, "name");
        d.address = integer(o, "address");
        d.typeName = text(o, "type");
        d.version = text(o, "version");
        d.text = text(o, "text");
        numbersInto(o, "values", d.value1, d.value2);
        // "readers" is the device's reader count, and "readerPlaces" lists the placed readers;
        // buildPlan skips placed readers whose numbers exceed that count.
        d.readerCount = integer(o, "readers");
        if (has(o, "place"))
            d.place = place(object(o, "place"));
        d.readers = list(o, "readerPlaces", reader);
        return d;
    }

    static LinkSpec link(const QJsonObject &o)
    {
        LinkSpec l;
        l.target = integer(o, "target");
        l.rects = rects(o, "rects");
        l.items = rects(o, "items");
        l.polygon = o.value(QLatin1String("polygon")).toBool();
        numbersInto(o, "values", l.values[0], l.values[1], l.values[2]);
        l.flag = static_cast<std::uint8_t>(integer(o, "flag"));
        return l;
    }

    static ZoneSpec zone(const QJsonObject &o)
    {
        ZoneSpec z;
        z.number = integer(o, "number");
        z.name = text(o, "name");
        z.attribute = static_cast<std::uint16_t>(integer(o, "attribute"));
        numbersInto(o, "anchor", z.anchorX, z.anchorY);
        // A zone's outline is a polygon unless "polygon" is false.
        z.polygon = o.value(QLatin1String("polygon")).toBool(true);
        z.outline = rects(o, "outline");
        z.loops = list(o, "loops", loop);
        return z;
    }

    static PlanSpec plan(const QJsonObject &o)
    {
        PlanSpec p;
        p.name = text(o, "name");
        p.description = text(o, "description");
        p.secondText = text(o, "secondText");
        p.number = integer(o, "number");
        p.picture = picture(object(o, "picture"));
        p.zones = list(o, "zones", zone);
        p.outsideLoops = list(o, "outsideLoops", loop);
        p.devices = list(o, "devices", device);
        p.links = list(o, "links", link);
        return p;
    }
};

} // namespace

// A JSON syntax error reports its offset. A document whose top level is not an object with a
// "plans" array is rejected before any plan is read.
BaseSpec parseBaseDescription(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull())
        throw sardon::Error({}, QStringLiteral("invalid JSON at offset %1: %2").arg(parseError.offset).arg(parseError.errorString()));
    const QJsonValue plans = doc.object().value(QLatin1String("plans"));
    if (!plans.isArray())
        throw sardon::Error({}, QStringLiteral("the description needs a \"plans\" array"));
    BaseSpec base;
    // index counts the plans already read, so when a plan fails, index + 1 is its 1-based number
    // in the message.
    int index = 0;
    try {
        for (const QJsonValue &v : plans.toArray()) {
            base.plans.push_back(JsonReader::plan(v.toObject()));
            ++index;
        }
    } catch (const ParseError &e) {
        throw sardon::Error(QStringLiteral("plan %1").arg(index + 1), e.text);
    }
    return base;
}

} // namespace sardon::sitedoc::gen
