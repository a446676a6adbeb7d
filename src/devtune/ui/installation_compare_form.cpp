/*
 * Shows one row per device of an installation comparison. Its buttons only emit signals that carry
 * the selected row's index. Show keeps the comparison by pointer, so the comparison must stay
 * alive while the form uses it. Each item stores its row index in the first column's user data.
 * SelectedRow reads that index back, and selectionChanged uses the matching row to enable opening
 * and restoring.
 */
#include "devtune/ui/installation_compare_form.h"

#include "devtune/export/config_tables.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace sardon::devtune {

namespace {

// Converts the comparison's standard strings for display.
QString qs(const std::string &text) { return QString::fromStdString(text); }

} // namespace

TInstallationCompareForm::TInstallationCompareForm(QWidget *parent)
    : QDialog(parent)
    , m_summary(new QLabel(this))
    , m_list(new QTreeWidget(this))
    , m_open(new QPushButton(QStringLiteral("Различия..."), this))
    , m_restore(new QPushButton(QStringLiteral("Восстановить прибор"), this))
    , m_restoreAll(new QPushButton(QStringLiteral("Восстановить все различающиеся"), this))
    , m_print(new QPushButton(QStringLiteral("Печать"), this))
    , m_export(new QPushButton(QStringLiteral("Экспорт"), this))
{
    setWindowTitle(QStringLiteral("Сравнение установки с копией"));
    // The rows are flat, so the tree's expand decoration is turned off.
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Адрес"), QStringLiteral("Тип в установке"), QStringLiteral("Тип в копии"),
                             QStringLiteral("Результат")});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_open, m_restore, m_restoreAll, m_print, m_export})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(720, 480);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TInstallationCompareForm::selectionChanged);
    // Activating a row, for example by double-click, opens it only when the open button is
    // enabled, that is, when the row has differences.
    connect(m_list, &QTreeWidget::itemActivated, this, [this] {
        if (m_open->isEnabled())
            emit openRequested(SelectedRow());
    });
    connect(m_open, &QPushButton::clicked, this, [this] { emit openRequested(SelectedRow()); });
    // The open and restore buttons are enabled only for a valid selected row, so these signals do
    // not normally carry -1.
    connect(m_restore, &QPushButton::clicked, this, [this] { emit restoreRequested(SelectedRow()); });
    connect(m_restoreAll, &QPushButton::clicked, this, &TInstallationCompareForm::restoreAllRequested);
    connect(m_print, &QPushButton::clicked, this, &TInstallationCompareForm::printRequested);
    connect(m_export, &QPushButton::clicked, this, &TInstallationCompareForm::exportRequested);
}

void TInstallationCompareForm::Show(const QString &folder, const backup::TInstallationComparison &comparison)
{
    // Only the address is kept; the comparison passed in must outlive the form's later reads in
    // selectionChanged.
    m_comparison = &comparison;
    m_list->clear();
    int differing = 0;
    for (std::size_t i = 0; i < comparison.Rows.size(); ++i) {
        const backup::TDeviceComparison &row = comparison.Rows[i];
        auto *item = new QTreeWidgetItem(m_list, {QString::number(row.Address), qs(exporting::ShownText(row.InstallationType)),
                                                  qs(exporting::ShownText(row.BackupType)), qs(backup::RowResultText(row))});
        // The stored index ties the item back to its entry in comparison.Rows.
        item->setData(0, Qt::UserRole, int(i));
        // Any state other than Same counts as differing and turns the result column red.
        if (row.state != backup::TDeviceComparison::State::Same) {
            ++differing;
            item->setForeground(3, QColor(Qt::red));
        }
    }
    // An equal comparison shows the folder alone. Otherwise the count of differing rows is added,
    // for example 2.
    m_summary->setText(comparison.Equal()
                           ? QStringLiteral("Копия %1: установка совпадает с копией.").arg(QDir::toNativeSeparators(folder))
                           : QStringLiteral("Копия %1: приборов с различиями: %2.").arg(QDir::toNativeSeparators(folder)).arg(differing));
    // Restoring all is offered only when at least one row can be restored.
    m_restoreAll->setEnabled(std::any_of(comparison.Rows.begin(), comparison.Rows.end(),
                                         [](const backup::TDeviceComparison &r) { return r.Restorable(); }));
    // Clearing the list removes the selection, so this disables open and restore until a row is
    // picked.
    selectionChanged();
}

int TInstallationCompareForm::SelectedRow() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    // The current item may be unselected, which also yields -1.
    return item && item->isSelected() ? item->data(0, Qt::UserRole).toInt() : -1;
}

void TInstallationCompareForm::selectionChanged()
{
    const int row = SelectedRow();
    // Before the first Show there is no comparison, and both buttons stay disabled.
    const backup::TDeviceComparison *r = m_comparison && row >= 0 ? &m_comparison->Rows[std::size_t(row)] : nullptr;
    m_open->setEnabled(r && !r->Differences.Items.empty());
    m_restore->setEnabled(r && r->Restorable());
}

} // namespace sardon::devtune
