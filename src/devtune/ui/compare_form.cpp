/*
 * Builds a reusable differences dialog. Show() refills the four-column list from a comparison,
 * sets the title and summary for one of two purposes, and adjusts the buttons. The print and
 * export buttons only emit signals for the owner to handle, while the write button accepts the
 * dialog. The owner can show it without blocking or run it with exec(), where Accepted means
 * write.
 */
#include "devtune/ui/compare_form.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sardon::devtune {

using exporting::TComparison;
using exporting::TConfigDifference;

TCompareForm::TCompareForm(QWidget *parent)
    : QDialog(parent)
    , m_summary(new QLabel(this))
    , m_list(new QTreeWidget(this))
    , m_print(new QPushButton(QStringLiteral("Печать"), this))
    , m_export(new QPushButton(QStringLiteral("Экспорт"), this))
    , m_write(new QPushButton(QStringLiteral("Записать в прибор"), this))
{
    m_summary->setWordWrap(true);
    // Rows have no children, so the tree is drawn as a flat list.
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({QStringLiteral("Путь"), QStringLiteral("Значение в приборе"),
                             QStringLiteral("Значение в файле"), QStringLiteral("Примечание")});
    m_list->header()->setStretchLastSection(true);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_print, QDialogButtonBox::ActionRole);
    buttons->addButton(m_export, QDialogButtonBox::ActionRole);
    // AcceptRole makes a click emit accepted, which closes the dialog with Accepted.
    buttons->addButton(m_write, QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_print, &QPushButton::clicked, this, &TCompareForm::printRequested);
    connect(m_export, &QPushButton::clicked, this, &TCompareForm::exportRequested);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(760, 420);
}

void TCompareForm::Show(const QString &fileName, const TComparison &comparison, Purpose purpose)
{
    setWindowTitle(purpose == Purpose::Compare ? QStringLiteral("Сравнение с файлом")
                                               : QStringLiteral("Запись конфигурации из файла"));
    // Cleared first, so a reused dialog shows only the new comparison.
    m_list->clear();
    for (const TConfigDifference &d : comparison.Items) {
        auto *item = new QTreeWidgetItem(m_list, {QString::fromStdString(d.Path), QString::fromStdString(d.DeviceValue),
                                                   QString::fromStdString(d.FileValue),
                                                   QString::fromStdString(exporting::DifferenceNote(d))});
        // Differences that cannot be written get their note column, index 3, in dark red.
        if (!d.Writable())
            item->setForeground(3, QColor(Qt::darkRed));
    }
    // Only the first three columns are sized to their contents; the note column stretches to fill
    // the rest.
    for (int c = 0; c < 3; ++c)
        m_list->resizeColumnToContents(c);
    // The writable count feeds both the summary and the write button's enabled state.
    const int writable = comparison.WritableCount();
    QString summary = QStringLiteral("Файл: %1 (%2). Сравнено параметров: %3, различий: %4.")
                          .arg(fileName, QString::fromStdString(comparison.FileDevice))
                          .arg(comparison.Compared)
                          .arg(comparison.Items.size());
    // For example, WriteFromFile with 4 writable differences ends the summary with "Будет записано
    // в прибор: 4."
    if (purpose == Purpose::WriteFromFile)
        summary += QStringLiteral(" Будет записано в прибор: %1.").arg(writable);
    m_summary->setText(summary);
    // The button shows only when writing from a file, and it is enabled only when at least one
    // difference can be written.
    m_write->setVisible(purpose == Purpose::WriteFromFile);
    m_write->setEnabled(writable > 0);
    // With no differences there is nothing to print or export.
    m_print->setEnabled(!comparison.Items.empty());
    m_export->setEnabled(!comparison.Items.empty());
}

} // namespace sardon::devtune
