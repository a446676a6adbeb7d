/*
 * A dialog that adds, edits, deletes or restores ADC sensors. It has one page of spin boxes for a
 * single sensor and three checkable loop trees for choosing many. setup must run before each exec:
 * it stores the mode and the store, fills or locks the spin boxes, rebuilds the trees from
 * listedLoops, and shows only the pages the mode and source allow. Every spin box, tab or check
 * change calls updateOk, which enables OK by page and mode. orders reads the current page back as
 * TSensorOrder values.
 */
#include "sensorlog/ui/USensorForm.h"

#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/config_lists.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <climits>

namespace sardon::sensorlog {

namespace {
// These roles mark a tree item as a sensor leaf and carry its address and loop. orders and
// anyLeafChecked read leaves only through them.
constexpr int kAddressRole = Qt::UserRole + 1;
constexpr int kLoopRole = Qt::UserRole + 2;
constexpr int kLeafRole = Qt::UserRole + 3;
} // namespace

TSensorForm::TSensorForm(QWidget *parent)
    : QDialog(parent)
{
    m_pages = new QTabWidget(this);

    m_sensorPage = new QWidget;
    auto *form = new QFormLayout(m_sensorPage);
    m_address = new QSpinBox;
    // Address and loop are limited to 1..127 on the sensor page; on the tree pages they come from
    // the leaves.
    m_address->setRange(1, 127);
    m_loop = new QSpinBox;
    m_loop->setRange(1, 127);
    m_interval = new QSpinBox;
    m_interval->setRange(1, INT_MAX);
    m_threshold = new QSpinBox;
    // 1..255 keeps the threshold inside the uint8_t field of TSensorOrder.
    m_threshold->setRange(1, 255);
    form->addRow(QStringLiteral("Адрес прибора:"), m_address);
    form->addRow(QStringLiteral("Шлейф:"), m_loop);
    form->addRow(QStringLiteral("Интервал считывания (сек.):"), m_interval);
    form->addRow(QStringLiteral("Фиксирование изменения:"), m_threshold);
    m_pages->addTab(m_sensorPage, QStringLiteral("Датчик"));

    const QString captions[3] = {QStringLiteral("Шлейфы по приборам"), QStringLiteral("Шлейфы по разделам"),
                                 QStringLiteral("По типам")};
    // Tree i sits on tab i + 1, which matches PageByDevice..PageByType; tree() relies on this
    // offset.
    for (int i = 0; i < 3; ++i) {
        m_trees[i] = new QTreeWidget;
        m_trees[i]->setColumnCount(1);
        m_trees[i]->header()->hide();
        // itemChanged also fires for parents whose tristate is updated automatically, so OK
        // follows every tick.
        connect(m_trees[i], &QTreeWidget::itemChanged, this, &TSensorForm::updateOk);
        m_pages->addTab(m_trees[i], captions[i]);
    }

    m_ok = new QPushButton(QStringLiteral("Принять"));
    m_ok->setDefault(true);
    m_close = new QPushButton(QStringLiteral("Закрыть"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
    resize(500, 360); // room for the four page captions side by side

    // In add mode this re-check is what disables OK as soon as the address and loop name a sensor
    // already in the store.
    for (QSpinBox *edit : {m_address, m_loop, m_interval, m_threshold})
        connect(edit, &QSpinBox::valueChanged, this, &TSensorForm::updateOk);
    connect(m_pages, &QTabWidget::currentChanged, this, &TSensorForm::updateOk);
}

QTreeWidget *TSensorForm::tree(Page page) const
{
    // Page 1 gives m_trees[0] and page 3 gives m_trees[2]; the sensor page and any out-of-range
    // value give null.
    return page >= PageByDevice && page <= PageByType ? m_trees[page - 1] : nullptr;
}

void TSensorForm::setup(TSensorDialogMode mode, const TSensorRecords &store, const TConfigLists &lists,
                        bool remoteSource, const TSensorRecord *selected)
{
    m_mode = mode;
    m_store = &store;
    static const char *const kTitles[] = {"Добавление датчика", "Изменение параметров считывания АЦП",
                                          "Удаление датчика", "Восстановить удалённые датчики"};
    // The titles are indexed by the mode's integer value, in the order add, edit, delete, restore
    // by list.
    setWindowTitle(QString::fromUtf8(kTitles[int(mode)]));
    m_ok->setText(mode == TSensorDialogMode::Delete ? QStringLiteral("Удалить") : QStringLiteral("Принять"));

    const bool locked = mode == TSensorDialogMode::Edit || mode == TSensorDialogMode::Delete;
    // The blockers keep the setValue calls from running updateOk against stale stored values;
    // updateOk runs once at the end instead.
    QSignalBlocker b1(m_address), b2(m_loop), b3(m_interval), b4(m_threshold);
    if (selected && locked) {
        m_address->setValue(selected->address);
        m_loop->setValue(selected->loop);
        // The spin boxes cannot show values below 1, so a stored interval of 0 or -1 shows as 1.
        // m_storedInterval keeps the raw value for updateOk's comparison.
        m_interval->setValue(std::max(1, selected->interval));
        m_threshold->setValue(std::max<int>(1, selected->threshold));
        m_storedInterval = selected->interval;
        m_storedThreshold = selected->threshold;
    } else {
        // Add starts from address 1, loop 1, a 60-second interval and threshold 1.
        m_address->setValue(1);
        m_loop->setValue(1);
        m_interval->setValue(60);
        m_threshold->setValue(1);
    }
    // Edit and delete act on the selected sensor, so its address and loop cannot be changed.
    m_address->setEnabled(!locked);
    m_loop->setEnabled(!locked);

    // Trees appear only for the remote source and never in edit mode. The type tree appears only
    // for delete and restore by list.
    const bool trees = remoteSource && mode != TSensorDialogMode::Edit;
    const std::vector<TListedLoop> loops = listedLoops(mode, store, lists);
    fillTree(m_trees[0], buildDeviceTree(loops));
    fillTree(m_trees[1], buildZoneTree(loops, lists));
    const bool typeTree = mode == TSensorDialogMode::Delete || mode == TSensorDialogMode::RestoreList;
    // An empty node leaves the type tree cleared, because fillTree returns early on a root without
    // text.
    fillTree(m_trees[2], typeTree ? buildTypeTree(loops, lists) : TTreeNode{});
    m_pages->setTabVisible(PageSensor, mode != TSensorDialogMode::RestoreList);
    m_pages->setTabVisible(PageByDevice, trees);
    m_pages->setTabVisible(PageByZone, trees);
    m_pages->setTabVisible(PageByType, trees && typeTree);
    // Restore by list hides the sensor page, so it opens on the device tree.
    m_pages->setCurrentIndex(mode == TSensorDialogMode::RestoreList ? PageByDevice : PageSensor);
    // The shown page captions side by side: no layout pass may fold them
    // behind the tab bar's scroll arrows.
    const QMargins margins = layout()->contentsMargins();
    // The minimum width adds 8 pixels of slack to the tab bar's hint and the layout margins.
    setMinimumWidth(m_pages->tabBar()->sizeHint().width() + margins.left() + margins.right() + 8);
    updateOk();
}

void TSensorForm::fillTree(QTreeWidget *tree, const TTreeNode &root)
{
    // Blocking signals keeps clear() and the initial check states from calling updateOk once per
    // item.
    QSignalBlocker blocker(tree);
    tree->clear();
    // A root with no text or no children leaves the tree empty, so that page has no leaves and OK
    // stays off there.
    if (root.text.isEmpty() || root.children.empty())
        return;
    // Items are built depth first. Only leaf nodes carry an address and loop; inner nodes are
    // auto-tristate, so checking a parent checks every leaf below it.
    std::function<void(QTreeWidgetItem *, const TTreeNode &)> add = [&](QTreeWidgetItem *parent,
                                                                          const TTreeNode &node) {
        auto *item = new QTreeWidgetItem(parent, QStringList{node.text});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        item->setCheckState(0, Qt::Unchecked);
        if (node.leaf) {
            item->setData(0, kLeafRole, true);
            item->setData(0, kAddressRole, node.address);
            item->setData(0, kLoopRole, node.loop);
        }
        for (const TTreeNode &child : node.children)
            add(item, child);
    };
    auto *top = new QTreeWidgetItem(tree, QStringList{root.text});
    top->setFlags(top->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    top->setCheckState(0, Qt::Unchecked);
    for (const TTreeNode &child : root.children)
        add(top, child);
    top->setExpanded(true);
}

namespace {

// Visits leaf items in pre-order, top-level items first, which is the order orders() emits; inner
// items are walked but not passed to fn.
template <typename Fn>
void forEachLeaf(const QTreeWidget *tree, Fn fn)
{
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
        if (item->data(0, kLeafRole).toBool())
            fn(item);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i));
}

} // namespace

bool TSensorForm::anyLeafChecked(const QTreeWidget *tree) const
{
    bool any = false;
    // Only fully checked leaves count.
    forEachLeaf(tree, [&](QTreeWidgetItem *leaf) { any = any || leaf->checkState(0) == Qt::Checked; });
    return any;
}

void TSensorForm::updateOk()
{
    // On the sensor page, add needs an address and loop not yet in the store. Edit needs a changed
    // interval or threshold, delete is always allowed, and restore by list never acts from this
    // page. A tree page needs at least one checked leaf.
    const int page = m_pages->currentIndex();
    bool enabled = false;
    if (page == PageSensor) {
        switch (m_mode) {
        case TSensorDialogMode::Add:
            enabled = m_store && !m_store->find(std::uint8_t(m_address->value()), std::uint8_t(m_loop->value()));
            break;
        case TSensorDialogMode::Edit:
            enabled = m_interval->value() != m_storedInterval || m_threshold->value() != m_storedThreshold
                || m_storedInterval < 0;
            break;
        case TSensorDialogMode::Delete:
            enabled = true;
            break;
        case TSensorDialogMode::RestoreList:
            enabled = false;
            break;
        }
    } else if (QTreeWidget *t = tree(Page(page))) {
        enabled = anyLeafChecked(t);
    }
    m_ok->setEnabled(enabled);
}

std::vector<TSensorOrder> TSensorForm::orders() const
{
    std::vector<TSensorOrder> out;
    // Restore by list ignores the hidden sensor page and uses 60 seconds and threshold 1.
    const std::int32_t interval = m_mode == TSensorDialogMode::RestoreList ? 60 : m_interval->value();
    const std::uint8_t threshold = m_mode == TSensorDialogMode::RestoreList ? 1 : std::uint8_t(m_threshold->value());
    const int page = m_pages->currentIndex();
    if (page == PageSensor) {
        out.push_back({std::uint8_t(m_address->value()), std::uint8_t(m_loop->value()), interval, threshold});
        return out;
    }
    if (const QTreeWidget *t = tree(Page(page))) {
        // For example, with leaves for loops 1 and 2 of device 3 checked, two orders come back in
        // tree order, both with the same interval and threshold.
        forEachLeaf(t, [&](QTreeWidgetItem *leaf) {
            if (leaf->checkState(0) == Qt::Checked)
                out.push_back({std::uint8_t(leaf->data(0, kAddressRole).toUInt()),
                               std::uint8_t(leaf->data(0, kLoopRole).toUInt()), interval, threshold});
        });
    }
    return out;
}

} // namespace sardon::sensorlog
