/*
 * Builds what the sensor views show from the sensor store and the configuration lists. This covers
 * the grid rows and their order, the loops a sensor dialog offers, the device, zone and type trees
 * of those loops, and the grid's heading and cell texts. It also shares column widths out in
 * proportion. Filtering by deleted state and loop type applies only to a remote source. The trees
 * drop any group that ends up without leaves.
 */
#include "sensorlog/core/sensor_lists.h"

#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/config_lists.h"

#include <map>

namespace sardon::sensorlog {

namespace {

bool shownByFilter(const TSensorRecord &s, const TVisibleOptions &options)
{
    if (options.hideDeleted && s.state == kStateDeleted)
        return false;
    if (options.typeFilter) {
        const auto code = std::uint16_t(s.typeCode);
        // Under the type filter, only codes whose high byte is 1 pass. A negative code is refused.
        // For example, 0x0105 goes on to the bit check as type 5.
        if (s.typeCode < 0 || (code >> 8) != 1)
            return false;
        const std::uint8_t type = code & 0xFF;
        // shownTypes holds one bit per low-byte type: type 13 is bit 5 of byte 1.
        if (!(options.shownTypes[type / 8] & (1u << (type % 8))))
            return false;
    }
    return true;
}

// " (" + name + ")" when there is a name.
QString namePart(const QString &name)
{
    return name.isEmpty() ? QString() : QStringLiteral(" (") + name + QLatin1Char(')');
}

TTreeNode groupNode(const QString &text)
{
    TTreeNode node;
    node.text = text;
    return node;
}

TTreeNode leafNode(const TListedLoop &l, const QString &text)
{
    TTreeNode leaf;
    leaf.text = text;
    leaf.leaf = true;
    leaf.address = l.address;
    leaf.loop = l.loop;
    return leaf;
}

// Groups without leaves are left out of the tree.
void addGroupIfFilled(TTreeNode &root, TTreeNode group)
{
    if (!group.children.empty())
        root.children.push_back(std::move(group));
}

} // namespace

std::vector<int> buildVisibleSensors(const TSensorRecords &store, const TConfigLists &lists,
                                     const TVisibleOptions &options)
{
    std::vector<int> rows;
    // A local source lists every sensor in store order, without filtering.
    if (!options.remoteSource) {
        for (std::size_t i = 0; i < store.size(); ++i)
            rows.push_back(int(i));
        return rows;
    }
    // Any sort type other than 1 keeps store order and applies the filter.
    if (options.sortType != 1) {
        for (std::size_t i = 0; i < store.size(); ++i) {
            if (shownByFilter(store[i], options))
                rows.push_back(int(i));
        }
        return rows;
    }
    // Sort type 1 groups sensors by zone. Zones come in the order the configuration lists them,
    // then zone 0 last. Only sensors of listed zones or of zone 0 are taken, and the store is
    // scanned once per zone.
    auto addZone = [&](std::uint16_t zone) {
        for (std::size_t i = 0; i < store.size(); ++i) {
            if (store[i].zone == zone && shownByFilter(store[i], options))
                rows.push_back(int(i));
        }
    };
    for (const TSection &zone : lists.zones()) {
        if (zone.number != 0)
            addZone(zone.number);
    }
    addZone(0);
    return rows;
}

std::vector<TListedLoop> listedLoops(TSensorDialogMode mode, const TSensorRecords &store,
                                     const TConfigLists &lists)
{
    std::vector<TListedLoop> out;
    // Add mode offers each configured loop that has no sensor in the store yet. Its type code is
    // -1 because no record gives one.
    if (mode == TSensorDialogMode::Add) {
        for (const TDevice &d : lists.devices()) {
            for (const TLoop &l : d.loops) {
                if (!store.find(d.address, l.loop))
                    out.push_back({d.address, l.loop, l.zone, -1, d.name, l.name});
            }
        }
        return out;
    }
    // Edit mode offers nothing.
    if (mode == TSensorDialogMode::Edit)
        return out;
    // The other modes list store sensors: only deleted ones for RestoreList, only the rest
    // otherwise. The zone comes from the configuration when the loop is known there, else from the
    // record. Names are empty when unknown.
    const bool wantDeleted = mode == TSensorDialogMode::RestoreList;
    for (const TSensorRecord &s : store) {
        if ((s.state == kStateDeleted) != wantDeleted)
            continue;
        const TDevice *device = lists.findDevice(s.address);
        const TLoop *loop = lists.findLoop(s.address, s.loop);
        out.push_back({s.address, s.loop, loop ? loop->zone : std::uint16_t(s.zone), s.typeCode,
                       device ? device->name : QString(), loop ? loop->name : QString()});
    }
    return out;
}

TTreeNode buildDeviceTree(const std::vector<TListedLoop> &loops)
{
    TTreeNode root = groupNode(QStringLiteral("Датчики"));
    // The map orders device groups by address whatever the input order. Each device's loops keep
    // their input order.
    std::map<std::uint8_t, TTreeNode> devices;
    for (const TListedLoop &l : loops) {
        auto [it, inserted] = devices.try_emplace(l.address);
        // The heading is set once, from the first loop seen with that address.
        if (inserted)
            it->second.text = QStringLiteral("Прибор: ") + QString::number(l.address) + namePart(l.deviceName);
        const QString zone = l.zone != 0 ? QStringLiteral(", раздел: ") + QString::number(l.zone)
                                         : QStringLiteral(", раздел не задан");
        it->second.children.push_back(
            leafNode(l, QStringLiteral("Шлейф: ") + QString::number(l.loop) + namePart(l.loopName) + zone));
    }
    for (auto &[address, node] : devices)
        addGroupIfFilled(root, std::move(node));
    return root;
}

TTreeNode buildZoneTree(const std::vector<TListedLoop> &loops, const TConfigLists &lists)
{
    TTreeNode root = groupNode(QStringLiteral("Разделы"));
    auto leafText = [](const TListedLoop &l) -> QString {
        return QStringLiteral("Шлейф:") + QString::number(l.loop) + namePart(l.loopName)
            + QStringLiteral(", прибор: ") + QString::number(l.address);
    };
    // Zone groups follow configuration order. Loops with zone 0 are gathered into their own group
    // at the end.
    for (const TSection &zone : lists.zones()) {
        if (zone.number == 0)
            continue;
        TTreeNode group = groupNode(QString::number(zone.number) + namePart(zone.name));
        for (const TListedLoop &l : loops) {
            if (l.zone == zone.number)
                group.children.push_back(leafNode(l, leafText(l)));
        }
        addGroupIfFilled(root, std::move(group));
    }
    TTreeNode none = groupNode(QStringLiteral("Шлейфы не вошедшие в разделы"));
    for (const TListedLoop &l : loops) {
        if (l.zone == 0)
            none.children.push_back(leafNode(l, leafText(l)));
    }
    addGroupIfFilled(root, std::move(none));
    return root;
}

TTreeNode buildTypeTree(const std::vector<TListedLoop> &loops, const TConfigLists &lists)
{
    TTreeNode root = groupNode(QStringLiteral("Все типы"));
    for (const TTypeDevice &type : lists.types()) {
        TTreeNode group = groupNode(type.name);
        for (const TListedLoop &l : loops) {
            // A loop falls under a type when its code is above 255 and its low byte equals that
            // type's code. For example, 0x0105 goes under type 5.
            if (l.typeCode > 255 && (std::uint16_t(l.typeCode) & 0xFF) == type.typeCode)
                group.children.push_back(leafNode(l, QStringLiteral("Шлейф:") + QString::number(l.loop)
                                                         + namePart(l.loopName) + QStringLiteral(", Прибор: ")
                                                         + QString::number(l.address)));
        }
        addGroupIfFilled(root, std::move(group));
    }
    TTreeNode unknown = groupNode(QStringLiteral("Типы не определены"));
    for (const TListedLoop &l : loops) {
        // Codes below 256, including the -1 of unknown types, form this group.
        if (l.typeCode < 256)
            unknown.children.push_back(leafNode(l, QStringLiteral("Шлейф:") + QString::number(l.loop)
                                                       + namePart(l.loopName) + QStringLiteral(", прибор: ")
                                                       + QString::number(l.address)));
    }
    addGroupIfFilled(root, std::move(unknown));
    return root;
}

} // namespace sardon::sensorlog

#include "common/core/date_time_value.h"

namespace sardon::sensorlog {

QString sensorGridHeading(int column)
{
    static const char *const kHeadings[kSensorGridColumns] = {
        "Прибор", "Шлейф", "Раздел", "Описание", "Состояние", "Интервал считывания",
        "Фиксируемое изменение", "Минимальное значение", "Текущее значение", "Максимальное значение",
    };
    // A column outside the range gives empty text.
    return column >= 0 && column < kSensorGridColumns ? QString::fromUtf8(kHeadings[column]) : QString();
}

namespace {

QString extremeText(std::uint8_t value, double time)
{
    return QString::number(value) + QStringLiteral(" (") + datetime::format(time) + QLatin1Char(')');
}

} // namespace

QString sensorGridCell(const TSensorRecord &s, const TConfigLists &lists, int column)
{
    switch (column) {
    case 0: return QString::number(s.address);
    case 1: return QString::number(s.loop);
    // Zone 0 shows as an empty cell.
    case 2: return s.zone ? QString::number(s.zone) : QString();
    case 3: {
        QString text;
        const TDevice *device = lists.findDevice(s.address);
        const TLoop *loop = lists.findLoop(s.address, s.loop);
        // Device and loop names start the description only when both are found in the
        // configuration.
        if (device && loop)
            text = device->name + QStringLiteral(", ") + loop->name + QStringLiteral(", ");
        // -1 marks an unknown type, which adds no type text.
        if (s.typeCode != -1)
            text += lists.loopTypeText(std::uint16_t(s.typeCode), true);
        return text;
    }
    case 4: return sensorStateGridText(s.state);
    case 5: return QString::number(s.interval);
    case 6: return QString::number(s.threshold);
    // Each extreme shows only when its flag bit is set, as the ADC value followed by its time.
    case 7: return (s.flags & kSensorMinValid) ? extremeText(s.minAdc, s.minTime) : QString();
    case 8:
        // The current value shows with two decimals only when it is flagged valid and the state is
        // none of 2, 4 or deleted.
        if ((s.flags & kSensorCurValid) && s.state != 2 && s.state != 4 && s.state != kStateDeleted)
            return QString::asprintf("%3.2f", s.curValue);
        return {};
    case 9: return (s.flags & kSensorMaxValid) ? extremeText(s.maxAdc, s.maxTime) : QString();
    default: return {};
    }
}

// Shares total among the columns in proportion to their widths, each width counted as at least 1.
// The last column takes the remainder less one pixel, but never less than 1. For example, widths 2
// and 2 with total 100 give 2*100/4 = 50 for the first column and 100-50-1 = 49 for the last.
std::vector<int> proportionalWidths(const std::vector<int> &widths, int total)
{
    std::vector<int> out(widths.size(), 0);
    long sum = 0;
    for (int w : widths)
        sum += std::max(w, 1);
    if (widths.empty() || sum <= 0)
        return out;
    int used = 0;
    for (std::size_t c = 0; c + 1 < widths.size(); ++c) {
        out[c] = int(long(std::max(widths[c], 1)) * total / sum);
        used += out[c];
    }
    out.back() = std::max(1, total - used - 1);
    return out;
}

std::vector<int> proportionalWidths(const std::vector<int> &widths, int total, const std::vector<int> &least)
{
    const std::size_t n = widths.size();
    const auto leastOf = [&](std::size_t c) { return c < least.size() ? std::max(least[c], 1) : 1; };
    // A column whose share would be narrower than its least width takes that
    // width, and the others share what is left; repeated until every share fits.
    std::vector<bool> held(n, false);
    std::vector<int> out(n, 0);
    // Each pass that changes something holds at least one more column, and held columns are never
    // released, so the loop ends after at most n+1 passes.
    for (bool changed = true; changed;) {
        changed = false;
        long room = total;
        long sum = 0;
        for (std::size_t c = 0; c < n; ++c) {
            if (held[c])
                room -= leastOf(c);
            else
                sum += std::max(widths[c], 1);
        }
        for (std::size_t c = 0; c < n; ++c) {
            if (held[c]) {
                out[c] = leastOf(c);
                continue;
            }
            // Example: widths 1 and 9, least widths 20 and none, total 100. The first pass gives
            // column 0 1*100/10 = 10, below 20, so it is held. The next pass shares room 80 over
            // sum 9, so column 1 gets 80. The final step then sets column 1 to 100-20-1 = 79.
            out[c] = sum > 0 && room > 0 ? int(long(std::max(widths[c], 1)) * room / sum) : 0;
            if (out[c] < leastOf(c)) {
                held[c] = true;
                changed = true;
            }
        }
    }
    // The last column takes the remainder minus one pixel, as without least widths.
    if (n > 0 && !held[n - 1]) {
        int used = 0;
        for (std::size_t c = 0; c + 1 < n; ++c)
            used += out[c];
        out[n - 1] = std::max(leastOf(n - 1), total - used - 1);
    }
    return out;
}

} // namespace sardon::sensorlog
