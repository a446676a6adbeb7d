/*
 * A dialog that edits a copy of the sensor list settings. setup loads the stored settings and the
 * configured device types into the controls, every change rereads all controls into m_edited, and
 * result() hands that copy back. Named types get one checkbox each under a tristate parent, and
 * all other type codes share the single "Прочие" item. setup must run before the dialog is shown,
 * since it builds the tree and both comparison copies.
 */
#include "sensorlog/ui/filter_form.h"

#include "sensorlog/core/config_lists.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace sardon::sensorlog {

namespace {
// Every type code from 0 to 255 is walked when judging and setting the types that have no item of
// their own.
constexpr int kTypeBits = 256;
// Each item keeps its type code under this role so readControls can map a checkbox back to its
// code.
constexpr int kTypeRole = Qt::UserRole;
} // namespace

TFilterForm::TFilterForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Фильтры и сортировка"));
    m_pages = new QTabWidget;

    auto *filters = new QWidget;
    auto *filterLayout = new QVBoxLayout(filters);
    m_hideDeleted = new QCheckBox(QStringLiteral("Не отображать удалённые датчики"));
    m_typeFilter = new QCheckBox(QStringLiteral("Отображать датчики только указанных типов"));
    m_tree = new QTreeWidget;
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumHeight(220);
    filterLayout->addWidget(m_hideDeleted);
    filterLayout->addWidget(m_typeFilter);
    filterLayout->addWidget(m_tree, 1);
    m_pages->addTab(filters, QStringLiteral("Фильтры"));

    auto *sorting = new QWidget;
    auto *sortLayout = new QVBoxLayout(sorting);
    m_byDevice = new QRadioButton(QStringLiteral("По номеру прибора и номеру шлейфа"));
    m_byZone = new QRadioButton(QStringLiteral("По номеру раздела, номеру прибора и номеру шлейфа"));
    sortLayout->addWidget(m_byDevice);
    sortLayout->addWidget(m_byZone);
    sortLayout->addStretch();
    m_pages->addTab(sorting, QStringLiteral("Сортировка"));

    m_accept = new QPushButton(QStringLiteral("Принять"));
    auto *close = new QPushButton(QStringLiteral("Закрыть"));
    connect(m_accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);

    // Every control that feeds m_edited triggers onChanged, keeping the accept button in step with
    // the edits.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(m_hideDeleted), static_cast<QAbstractButton *>(m_typeFilter),
                               static_cast<QAbstractButton *>(m_byDevice), static_cast<QAbstractButton *>(m_byZone)})
        connect(b, &QAbstractButton::toggled, this, &TFilterForm::onChanged);
    // itemChanged also fires when the tristate parent follows a child. onChanged rereads
    // everything, so the extra calls give the same result.
    connect(m_tree, &QTreeWidget::itemChanged, this, &TFilterForm::onChanged);
}

void TFilterForm::setup(const TSensorlogSettings &settings, const TConfigLists &lists)
{
    // Suppresses onChanged while the controls are filled; otherwise each setChecked and
    // setCheckState would reread half-filled controls.
    m_showing = true;
    m_original = settings;
    m_edited = settings;
    m_hideDeleted->setChecked(settings.hideDeleted);
    m_typeFilter->setChecked(settings.typeFilter);
    // A sortType other than 0 or 1 leaves both radios unchecked, and readControls then reads it as
    // 0.
    m_byDevice->setChecked(settings.sortType == 0);
    m_byZone->setChecked(settings.sortType == 1);

    m_tree->clear();
    m_listedTypes.clear();
    m_all = new QTreeWidgetItem(m_tree, {QStringLiteral("Все определённые типы")});
    // With auto-tristate, the parent shows checked, unchecked or partial from its children, and
    // checking it sets them all.
    m_all->setFlags(m_all->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    for (const TTypeDevice &type : lists.types()) {
        // A type code listed twice gets one item, named by its first entry.
        if (isListed(type.typeCode))
            continue;
        m_listedTypes.push_back(type.typeCode);
        auto *item = new QTreeWidgetItem(m_all, {type.name});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(0, kTypeRole, int(type.typeCode));
        item->setCheckState(0, settings.typeShown(type.typeCode) ? Qt::Checked : Qt::Unchecked);
    }
    // "Прочие": every type the list does not name, shown or hidden together.
    m_others = new QTreeWidgetItem(m_tree, {QStringLiteral("Прочие")});
    m_others->setFlags(m_others->flags() | Qt::ItemIsUserCheckable);
    // Starts true and is cleared by any unlisted code that is hidden, so "Прочие" is checked only
    // if every unnamed code in 0..255 is shown. With no types listed, that covers all 256 codes.
    m_othersShownAtSetup = true;
    for (int t = 0; t < kTypeBits; ++t)
        m_othersShownAtSetup = m_othersShownAtSetup && (isListed(t) || settings.typeShown(t));
    m_others->setCheckState(0, m_othersShownAtSetup ? Qt::Checked : Qt::Unchecked);
    m_tree->expandAll();
    m_pages->setCurrentIndex(0);
    m_showing = false;
    // One read once filling is done, so m_edited and the accept button reflect the filled
    // controls.
    onChanged();
}

void TFilterForm::readControls()
{
    // Starting from the original keeps every setting this dialog has no control for.
    m_edited = m_original;
    m_edited.hideDeleted = m_hideDeleted->isChecked();
    m_edited.typeFilter = m_typeFilter->isChecked();
    m_edited.sortType = m_byZone->isChecked() ? 1 : 0;
    // The null check covers a call made before setup built the tree.
    for (int i = 0; m_all && i < m_all->childCount(); ++i) {
        const QTreeWidgetItem *item = m_all->child(i);
        m_edited.setTypeShown(item->data(0, kTypeRole).toInt(), item->checkState(0) == Qt::Checked);
    }
    // Unnamed types keep their stored bits unless "Прочие" was switched.
    const bool othersShown = m_others && m_others->checkState(0) == Qt::Checked;
    // Compared with the item's state at setup, not with the stored bits, so leaving "Прочие" alone
    // keeps a mixed set of unnamed bits intact. Toggling it sets every unnamed code to the new
    // state; unchecking it, for example, hides each code in 0..255 that has no item.
    if (m_others && othersShown != m_othersShownAtSetup) {
        for (int t = 0; t < kTypeBits; ++t) {
            if (!isListed(t))
                m_edited.setTypeShown(t, othersShown);
        }
    }
}

bool TFilterForm::isListed(int typeCode) const
{
    // A linear search over one entry per named type.
    return std::find(m_listedTypes.begin(), m_listedTypes.end(), typeCode) != m_listedTypes.end();
}

void TFilterForm::onChanged()
{
    if (m_showing)
        return;
    readControls();
    m_tree->setEnabled(m_typeFilter->isChecked());
    // Enabled only while something differs, so an unchanged dialog cannot be accepted.
    m_accept->setEnabled(!(m_edited == m_original));
}

} // namespace sardon::sensorlog
