#include "gbase_description.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace sitedoc::gen {

namespace {

void appendLoop(TMapRec &plan, const LoopSpec &spec, std::vector<TMonShleifs> &loops)
{
    loops.push_back({spec.address, spec.loop, spec.text, 0});
    ShlRec place;
    place.flag = spec.flag;
    place.value = spec.value;
    place.anchorX = spec.anchorX;
    place.anchorY = spec.anchorY;
    if (!spec.marks.empty()) {
        place.firstMark = static_cast<std::int32_t>(plan.marks.size()) + 1;
        plan.marks.insert(plan.marks.end(), spec.marks.begin(), spec.marks.end());
        place.lastMark = static_cast<std::int32_t>(plan.marks.size());
    }
    if (spec.route) {
        const RouteSpec &r = *spec.route;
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

TMapRec buildPlan(const PlanSpec &spec)
{
    TMapRec plan;
    plan.name = spec.name;
    plan.description = spec.description;
    plan.secondText = spec.secondText;
    plan.planNumber = spec.number;

    for (const ZoneSpec &z : spec.zones) {
        TMonObject zone;
        zone.number = z.number;
        zone.name = z.name;
        RazdRec outline;
        outline.attribute = z.attribute;
        outline.anchorX = z.anchorX;
        outline.anchorY = z.anchorY;
        outline.outlinePresent = z.polygon ? 1 : 0;
        if (!z.outline.empty()) {
            outline.firstPoint = static_cast<std::int32_t>(plan.points.size()) + 1;
            plan.points.insert(plan.points.end(), z.outline.begin(), z.outline.end());
            outline.lastPoint = static_cast<std::int32_t>(plan.points.size());
            if (z.polygon) {
                for (const OutlinePoint &p : z.outline)
                    outline.polygon.push_back({p.x1, p.y1});
                outline.polygon.push_back(outline.polygon.front());
            }
        }
        for (const LoopSpec &loop : z.loops)
            appendLoop(plan, loop, zone.loops);
        plan.zones.push_back(std::move(zone));
        plan.zoneOutlines.push_back(std::move(outline));
    }
    for (const LoopSpec &loop : spec.outsideLoops)
        appendLoop(plan, loop, plan.outsideLoops);

    for (const DeviceSpec &d : spec.devices) {
        TMonRSDevices device;
        device.name = d.name;
        device.address = d.address;
        device.typeName = d.typeName;
        device.version = d.version;
        device.text = d.text;
        device.value1 = d.value1;
        device.value2 = d.value2;
        device.readerCount = d.readerCount >= 1 && d.readerCount <= kMaxReaders ? d.readerCount : 0;
        device.readers.resize(static_cast<std::size_t>(device.readerCount));
        if (d.place) {
            plan.devicePlaces.push_back(*d.place);
            device.placementIndex = static_cast<std::int32_t>(plan.devicePlaces.size()) - 1;
        }
        plan.devices.push_back(std::move(device));
    }
    // Reader placements come from the "e" file, after every device placement.
    for (std::size_t i = 0; i < spec.devices.size(); ++i) {
        TMonRSDevices &device = plan.devices[i];
        for (const ReaderSpec &r : spec.devices[i].readers) {
            if (r.number < 1 || r.number > device.readerCount)
                continue;
            plan.devicePlaces.push_back(r.place);
            ReaderSlot &slot = device.readers[static_cast<std::size_t>(r.number - 1)];
            slot.placementIndex = static_cast<std::int32_t>(plan.devicePlaces.size()) - 1;
            slot.value = r.value;
            slot.left = r.left;
            slot.top = r.top;
            slot.right = r.right;
            slot.bottom = r.bottom;
            slot.pointX = r.left;
            slot.pointY = r.top;
        }
    }

    for (const LinkSpec &l : spec.links) {
        LabelObjRec link;
        link.rects = l.rects;
        link.rectCount = static_cast<std::int32_t>(l.rects.size());
        link.items = l.items;
        link.itemCount = static_cast<std::int32_t>(l.items.size());
        link.polygonFlag = l.polygon ? 1 : 0;
        if (l.polygon && !l.items.empty()) {
            for (const Rect16 &p : l.items)
                link.polygon.push_back({p.x1, p.y1});
            link.polygon.push_back(link.polygon.front());
        }
        link.polygonLength = static_cast<std::int32_t>(link.polygon.size());
        link.values = l.values;
        link.flag = l.flag;
        plan.links.push_back(std::move(link));
        plan.linkTargets.push_back(l.target);
    }
    return plan;
}

// --- JSON ---------------------------------------------------------------------

namespace {

struct ParseError
{
    QString text;
};

class JsonReader
{
public:
    static std::int32_t integer(const QJsonObject &o, const char *key, std::int32_t fallback = 0)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return fallback;
        if (!v.isDouble())
            throw ParseError{QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key))};
        return static_cast<std::int32_t>(v.toDouble());
    }

    static std::string text(const QJsonObject &o, const char *key)
    {
        return o.value(QLatin1String(key)).toString().toStdString();
    }

    static std::vector<std::int32_t> numbers(const QJsonValue &v, int count, const char *what)
    {
        const QJsonArray a = v.toArray();
        if (!v.isArray() || a.size() != count)
            throw ParseError{QStringLiteral("\"%1\" must be an array of %2 numbers").arg(QLatin1String(what)).arg(count)};
        std::vector<std::int32_t> out;
        for (const QJsonValue &x : a)
            out.push_back(static_cast<std::int32_t>(x.toDouble()));
        return out;
    }

    static TPoint point(const QJsonObject &o, const char *key)
    {
        if (!o.contains(QLatin1String(key)))
            return {};
        const auto n = numbers(o.value(QLatin1String(key)), 2, key);
        return {n[0], n[1]};
    }

    static std::vector<Rect16> rects(const QJsonObject &o, const char *key)
    {
        std::vector<Rect16> out;
        for (const QJsonValue &v : o.value(QLatin1String(key)).toArray()) {
            const auto n = numbers(v, 4, key);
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
        const TPoint origin = point(o, "origin");
        p.originX = origin.x;
        p.originY = origin.y;
        const TPoint size = point(o, "size");
        p.width = size.x;
        p.height = size.y;
        return p;
    }

    static RouteSpec route(const QJsonObject &o)
    {
        RouteSpec r;
        if (o.contains(QLatin1String("values"))) {
            const auto v = numbers(o.value(QLatin1String("values")), 5, "values");
            r.value1 = v[0];
            r.value2 = v[1];
            r.value3 = v[2];
            r.value4 = v[3];
            r.value5 = v[4];
        }
        r.caption = text(o, "caption");
        r.text = text(o, "text");
        for (const QJsonValue &v : o.value(QLatin1String("items")).toArray()) {
            const QJsonObject i = v.toObject();
            LoopExtraItem item;
            item.head[1] = integer(i, "style");
            const TPoint from = point(i, "from");
            const TPoint to = point(i, "to");
            item.head[2] = from.x;
            item.head[3] = from.y;
            item.head[4] = to.x;
            item.head[5] = to.y;
            item.caption = point(i, "caption");
            item.angle = integer(i, "angle");
            const QJsonArray offsets = i.value(QLatin1String("offsets")).toArray();
            if (offsets.size() > LoopExtraItem::kParallelLines)
                throw ParseError{QStringLiteral("a route item has at most 3 offsets")};
            for (qsizetype k = 0; k < offsets.size(); ++k) {
                const auto n = numbers(offsets[k], 2, "offsets");
                item.points[static_cast<std::size_t>(k)] = {n[0], n[1]};
            }
            r.items.push_back(item);
        }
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
        const TPoint anchor = point(o, "anchor");
        l.anchorX = anchor.x;
        l.anchorY = anchor.y;
        for (const QJsonValue &v : o.value(QLatin1String("marks")).toArray()) {
            const auto n = numbers(v, 3, "marks");
            if (n[0] < 0 || n[0] > 255)
                throw ParseError{QStringLiteral("a mark kind lies in 0..255")};
            l.marks.push_back({static_cast<std::uint8_t>(n[0]), n[1], n[2]});
        }
        if (o.contains(QLatin1String("route")))
            l.route = route(o.value(QLatin1String("route")).toObject());
        return l;
    }

    static std::vector<LoopSpec> loops(const QJsonObject &o, const char *key)
    {
        std::vector<LoopSpec> out;
        for (const QJsonValue &v : o.value(QLatin1String(key)).toArray())
            out.push_back(loop(v.toObject()));
        return out;
    }

    static PictureSpec picture(const QJsonObject &o)
    {
        PictureSpec p;
        const QString kind = o.value(QLatin1String("kind")).toString(QStringLiteral("none"));
        if (kind == QLatin1String("emf"))
            p.kind = PictureSpec::Kind::Metafile;
        else if (kind == QLatin1String("bmp"))
            p.kind = PictureSpec::Kind::Bitmap;
        else if (kind != QLatin1String("none"))
            throw ParseError{QStringLiteral("picture kind is \"emf\", \"bmp\" or \"none\"")};
        p.width = integer(o, "width", 800);
        p.height = integer(o, "height", 600);
        if (p.kind != PictureSpec::Kind::None && (p.width < 1 || p.height < 1 || p.width > 20000 || p.height > 20000))
            throw ParseError{QStringLiteral("picture size lies in 1..20000")};
        p.rooms = rects(o, "rooms");
        p.lines = rects(o, "lines");
        for (const QJsonValue &v : o.value(QLatin1String("labels")).toArray()) {
            const QJsonObject l = v.toObject();
            p.labels.push_back({integer(l, "x"), integer(l, "y"), text(l, "text")});
        }
        return p;
    }

    static DeviceSpec device(const QJsonObject &o)
    {
        DeviceSpec d;
        d.name = text(o, "name");
        d.address = integer(o, "address");
        d.typeName = text(o, "type");
        d.version = text(o, "version");
        d.text = text(o, "text");
        if (o.contains(QLatin1String("values"))) {
            const auto v = numbers(o.value(QLatin1String("values")), 2, "values");
            d.value1 = v[0];
            d.value2 = v[1];
        }
        d.readerCount = integer(o, "readers");
        if (o.contains(QLatin1String("place")))
            d.place = place(o.value(QLatin1String("place")).toObject());
        for (const QJsonValue &v : o.value(QLatin1String("readerPlaces")).toArray()) {
            const QJsonObject r = v.toObject();
            ReaderSpec reader;
            reader.number = integer(r, "number", 1);
            reader.value = integer(r, "value");
            const auto rect = numbers(r.value(QLatin1String("rect")), 4, "rect");
            reader.left = rect[0];
            reader.top = rect[1];
            reader.right = rect[2];
            reader.bottom = rect[3];
            reader.place = place(r.value(QLatin1String("place")).toObject());
            d.readers.push_back(reader);
        }
        return d;
    }

    static LinkSpec link(const QJsonObject &o)
    {
        LinkSpec l;
        l.target = integer(o, "target");
        l.rects = rects(o, "rects");
        l.items = rects(o, "items");
        l.polygon = o.value(QLatin1String("polygon")).toBool();
        if (o.contains(QLatin1String("values"))) {
            const auto v = numbers(o.value(QLatin1String("values")), 3, "values");
            l.values = {v[0], v[1], v[2]};
        }
        l.flag = static_cast<std::uint8_t>(integer(o, "flag"));
        return l;
    }

    static PlanSpec plan(const QJsonObject &o)
    {
        PlanSpec p;
        p.name = text(o, "name");
        p.description = text(o, "description");
        p.secondText = text(o, "secondText");
        p.number = integer(o, "number");
        p.picture = picture(o.value(QLatin1String("picture")).toObject());
        for (const QJsonValue &v : o.value(QLatin1String("zones")).toArray()) {
            const QJsonObject z = v.toObject();
            ZoneSpec zone;
            zone.number = integer(z, "number");
            zone.name = text(z, "name");
            zone.attribute = static_cast<std::uint16_t>(integer(z, "attribute"));
            const TPoint anchor = point(z, "anchor");
            zone.anchorX = anchor.x;
            zone.anchorY = anchor.y;
            zone.polygon = z.value(QLatin1String("polygon")).toBool(true);
            zone.outline = rects(z, "outline");
            zone.loops = loops(z, "loops");
            p.zones.push_back(std::move(zone));
        }
        p.outsideLoops = loops(o, "outsideLoops");
        for (const QJsonValue &v : o.value(QLatin1String("devices")).toArray())
            p.devices.push_back(device(v.toObject()));
        for (const QJsonValue &v : o.value(QLatin1String("links")).toArray())
            p.links.push_back(link(v.toObject()));
        return p;
    }
};

} // namespace

std::optional<BaseSpec> parseBaseDescription(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull()) {
        if (error)
            *error = QStringLiteral("invalid JSON at offset %1: %2").arg(parseError.offset).arg(parseError.errorString());
        return std::nullopt;
    }
    const QJsonValue plans = doc.object().value(QLatin1String("plans"));
    if (!plans.isArray()) {
        if (error)
            *error = QStringLiteral("the description needs a \"plans\" array");
        return std::nullopt;
    }
    BaseSpec base;
    int index = 0;
    try {
        for (const QJsonValue &v : plans.toArray()) {
            base.plans.push_back(JsonReader::plan(v.toObject()));
            ++index;
        }
    } catch (const ParseError &e) {
        if (error)
            *error = QStringLiteral("plan %1: %2").arg(index + 1).arg(e.text);
        return std::nullopt;
    }
    return base;
}

} // namespace sitedoc::gen
