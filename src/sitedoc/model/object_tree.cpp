/*
 * Builds the main window's object tree from the plan model. MakeTreeRoot adds three branches in a
 * fixed order, and BuildPlanTree and BuildConsoleTree find them by position (0 plans, 1 console
 * zones, 2 console devices), so the two builders depend on that order. Each builder clears and
 * refills only its own branches, so either can be rerun alone. Each node owns its children and
 * records its parent and position when it is added. The number stored on a node maps a device node
 * back to its list position and a key node to its key index.
 */
#include "sitedoc/model/object_tree.h"

#include "sitedoc/model/device_types.h"

namespace sardon::sitedoc {

namespace {

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

// The reader slots a plan device of its type has; the model follows the type.
void fitReaderSlots(TMonRSDevices &device, const TMapRec &plan)
{
    // A type with no reader slots (zero or less) leaves the device untouched, including any
    // readers it already has.
    const int wanted = DeviceTypeReaderSlots(device.typeName);
    if (wanted <= 0)
        return;
    // Resizing keeps the existing slots in front and adds default slots after them; e.g. 2 stored
    // readers on a 4-slot type become 4, with the first two kept.
    if (device.readerCount != wanted || int(device.readers.size()) != wanted) {
        device.readerCount = wanted;
        device.readers.resize(static_cast<std::size_t>(wanted));
    }
    // A slot that points past the plan's placement list is set to -1, so a later lookup by that
    // index stays inside devicePlaces.
    for (ReaderSlot &slot : device.readers)
        if (slot.placementIndex >= int(plan.devicePlaces.size()))
            slot.placementIndex = -1;
}

} // namespace

TObjectNode *TObjectNode::node(int index) const
{
    // An out-of-range index gives nullptr rather than throwing, and the build functions test
    // branch pointers for this.
    if (index < 0 || index >= int(m_children.size()))
        return nullptr;
    return m_children[static_cast<std::size_t>(index)].get();
}

TObjectNode *TObjectNode::add(QString caption, int data)
{
    auto child = std::make_unique<TObjectNode>(std::move(caption), data);
    child->m_parent = this;
    // The index is the child's position when it is appended. It stays correct because children are
    // only appended or cleared all at once.
    child->m_index = int(m_children.size());
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

std::unique_ptr<TObjectNode> MakeTreeRoot()
{
    auto root = std::make_unique<TObjectNode>(tree::kRoot);
    root->add(tree::kPlansBranch);
    root->add(tree::kZonesBranch);
    root->add(tree::kDevicesBranch);
    return root;
}

QString ZoneCaption(const std::string &number, const std::string &name)
{
    return QStringLiteral("Раздел:%1:[%2]").arg(q(number), q(name));
}

QString ConsoleLoopCaption(const TPultShleifs &loop)
{
    return QStringLiteral("ШС:%1/%2:[%3]").arg(q(loop.address), q(loop.loop), q(loop.name));
}

QString PlanLoopCaption(const TMonShleifs &loop)
{
    return QStringLiteral("ШС:[%1/%2]%3").arg(loop.address).arg(loop.loop).arg(q(loop.text));
}

QString PlanDeviceCaption(const TMonRSDevices &device)
{
    // An additional device shows [-] in place of an address.
    if (device.isAdditional())
        return QStringLiteral("Адрес:[-]:Тип прибора:") + q(device.typeName);
    return QStringLiteral("Адрес:[%1]:Тип прибора:%2").arg(device.address).arg(q(device.typeName));
}

QString ReaderCaption(int number, int value)
{
    QString caption = QStringLiteral("Считыватель:[%1]").arg(number);
    // Values other than 1, 2 or 3 add no suffix.
    if (value == 1)
        caption += QStringLiteral("[Инфо]");
    else if (value == 2)
        caption += QStringLiteral("[Фото]");
    else if (value == 3)
        caption += QStringLiteral("[Инфо][Фото]");
    return caption;
}

void BuildConsoleTree(TObjectNode &root, const PlanModel &model, bool linked)
{
    // The branch positions follow the order in which MakeTreeRoot adds them. A root without these
    // branches makes the call do nothing.
    TObjectNode *zones = root.node(1);
    TObjectNode *devices = root.node(2);
    if (!zones || !devices)
        return;
    zones->clear();
    devices->clear();
    // When not linked, both console branches stay empty, so the key-holder pass below finds no
    // device and adds nothing.
    if (linked) {
        for (const TPultObject &zone : model.pultZones) {
            TObjectNode *node = zones->add(ZoneCaption(zone.number, zone.name));
            for (const TPultShleifs &loop : zone.loops)
                node->add(ConsoleLoopCaption(loop));
        }
        for (std::size_t i = 0; i < model.pultDevices.size(); ++i) {
            const TPultRSDevices &device = model.pultDevices[i];
            TObjectNode *node = devices->add(
                QStringLiteral("Адрес:[%1]:Тип прибора:%2").arg(q(device.address), q(device.type)), int(i));
            node->deviceType = q(device.type);
            for (const TPultShleifs &loop : device.loops)
                node->add(ConsoleLoopCaption(loop));
        }
    }
    // Key holders hang under the device whose list position their entry records.
    for (const TDeviceHoz &entry : model.deviceHoz) {
        if (entry.firstKey < 0)
            continue;
        TObjectNode *device = nullptr;
        // There is no break, so if several device nodes carry the same number the last one wins.
        for (int i = 0; i < devices->childCount(); ++i)
            if (devices->node(i)->data() == entry.deviceIndex)
                device = devices->node(i);
        if (!device)
            continue;
        TObjectNode *keys = device->add(tree::kDeviceKeys);
        // The last key is clamped to the shorter of the organ and key lists; e.g. lastKey 10 with
        // 5 organs and 8 keys gives last 4. A firstKey above last still adds an empty keys node.
        const int last = std::min(entry.lastKey, int(std::min(model.hozOrgans.size(), model.hozKeys.size())) - 1);
        for (int k = entry.firstKey; k <= last; ++k)
            keys->add(QStringLiteral("Хозорган[%1]:N%2")
                          .arg(q(model.hozOrgans[std::size_t(k)].name), q(model.hozOrgans[std::size_t(k)].number)),
                      k);
    }
}

void BuildPlanTree(TObjectNode &root, PlanModel &model)
{
    TObjectNode *plans = root.node(0);
    if (!plans)
        return;
    plans->clear();
    for (TMapRec &plan : model.plans) {
        TObjectNode *planNode = plans->add(QStringLiteral("План:[%1]").arg(q(plan.name)));
        TObjectNode *links = planNode->add(tree::kLinkList);
        for (std::size_t j = 0; j < plan.linkTargets.size(); ++j) {
            const int target = plan.linkTargets[j];
            // A link target outside the plan list shows an empty plan name rather than failing.
            const QString name = target >= 0 && target < int(model.plans.size()) ? q(model.plans[std::size_t(target)].name)
                                                                                  : QString();
            links->add(QStringLiteral("Ссылка:[План:%1]").arg(name));
        }
        // The link list and device list always come first under a plan. Loops outside zones and
        // the zones are added after them, directly under the plan node.
        TObjectNode *deviceList = planNode->add(tree::kDeviceList);
        for (const TMonShleifs &loop : plan.outsideLoops)
            planNode->add(PlanLoopCaption(loop));
        for (const TMonObject &zone : plan.zones) {
            TObjectNode *zoneNode = planNode->add(ZoneCaption(std::to_string(zone.number), zone.name));
            for (const TMonShleifs &loop : zone.loops)
                zoneNode->add(PlanLoopCaption(loop));
        }
        for (TMonRSDevices &device : plan.devices) {
            TObjectNode *deviceNode = deviceList->add(PlanDeviceCaption(device));
            // An additional device gets only its caption: no reader slots are fitted or shown.
            if (device.isAdditional())
                continue;
            // This call writes into the model, which is why the model is taken non-const.
            fitReaderSlots(device, plan);
            if (DeviceTypeReaderSlots(device.typeName) <= 0)
                continue;
            // Readers are numbered from 1 in captions; e.g. slot 0 with value 3 shows as
            // "Считыватель:[1][Инфо][Фото]".
            for (std::size_t r = 0; r < device.readers.size(); ++r)
                deviceNode->add(ReaderCaption(int(r) + 1, device.readers[r].value));
        }
    }
}

} // namespace sardon::sitedoc
