/*
 * Shows the settings summary as a read-only table of parameter, value and description. The
 * constructor builds the empty table and a close button that accepts the dialog. showSettings can
 * be called any number of times; each call rebuilds the rows from a fresh summary of the given
 * settings.
 */
#include "sensorlog/ui/info_form.h"

#include "sensorlog/core/settings_summary.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace sardon::sensorlog {

TInfoForm::TInfoForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Значения основных параметров"));
    // The table starts with no rows, so the dialog stays empty until showSettings sets the row
    // count.
    m_table = new QTableWidget(0, 3);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Значение"), QStringLiteral("Описание")});
    m_table->setColumnWidth(0, 100);
    m_table->setColumnWidth(1, 60);
    m_table->setColumnWidth(2, 196);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setWordWrap(false);
    auto *close = new QPushButton(QStringLiteral("Закрыть"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    resize(620, 340);
}

void TInfoForm::showSettings(const TSensorlogSettings &settings)
{
    const std::vector<TSettingsSummaryRow> rows = settingsSummary(settings);
    // Setting the row count to the summary's size drops any rows left from an earlier, longer
    // call; setItem then replaces the items in the rows that remain.
    m_table->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const TSettingsSummaryRow &row = rows[std::size_t(r)];
        int c = 0;
        for (const QString &text : {row.parameter, row.value, row.description}) {
            auto *item = new QTableWidgetItem(text);
            // The tooltip repeats the cell text because word wrap is off, so a narrow column can
            // cut long text short.
            item->setToolTip(text);
            m_table->setItem(r, c++, item);
        }
    }
    m_table->resizeRowsToContents();
    // At least the usual widths; wider where the names need it.
    const int widths[] = {100, 60};
    // Only the first two columns are fitted, and never below their usual width; the last one
    // stretches to fill. For example, a name column whose contents need 80 pixels stays at 100,
    // and one that needs 140 gets 140.
    for (int c = 0; c < 2; ++c) {
        m_table->resizeColumnToContents(c);
        m_table->setColumnWidth(c, std::max(widths[c], m_table->columnWidth(c)));
    }
}

} // namespace sardon::sensorlog
