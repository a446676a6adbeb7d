/*
 * Builds the four-page settings dialog and keeps an edited copy of the settings in step with its
 * widgets. Execute() stores the incoming settings as both the baseline and the working copy, and
 * fill() pushes them into the widgets. After that, every change of a check box, spin edit or the
 * combo box runs updateState(), which rebuilds the copy with collect(). It then enables "Принять"
 * only while the copy and the baseline differ by sameDialogFields. The m_filling flag stops the
 * change signals fired during fill() from collecting a half-filled state.
 */
#include "devtune/ui/USettingsForm.h"

#include "common/widgets/UDivisorSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sardon::devtune {

using sardon::devtune::DevtuneSettings;
using sardon::devtune::SettingsFlag;

namespace {

// Creates a divisor spin edit, setting the maximum before the minimum. The pages pass divisor 1
// for the screen font size and reader address, and 10 for the four print values.
TDivisorSpinEdit *makeSpin(QWidget *parent, quint32 divisor, quint32 min, quint32 max)
{
    auto *spin = new TDivisorSpinEdit(parent);
    spin->SetDivisor(divisor);
    spin->SetMaxValue(max);
    spin->SetMinValue(min);
    return spin;
}

// Adds an empty page and returns it so the caller can lay out its widgets. Tabs appear in call
// order, and that order must match the Page enum because Execute() selects a tab by the enum's
// integer value.
QWidget *page(QTabWidget *tabs, const QString &title)
{
    auto *w = new QWidget(tabs);
    tabs->addTab(w, title);
    return w;
}

} // namespace

TSettingsForm::TSettingsForm(QWidget *parent)
    : QDialog(parent)
    , m_pages(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("Настройка"));

    QWidget *source = page(m_pages, QStringLiteral("Источник"));
    m_connectAtStart = new QCheckBox(QStringLiteral("Автоматически подключаться при запуске"), source);
    m_searchDevices = new QCheckBox(QStringLiteral("Искать приборы / Использовать БД АРМR7700"), source);
    m_readOnAllLevels = new QCheckBox(QStringLiteral("Считывать параметры на всех уровнях дерева"), source);
    // Gives these two boxes object names that findChild can look them up by; the other widgets
    // have none.
    m_connectAtStart->setObjectName(QStringLiteral("ConnectAtStartCheckBox"));
    m_searchDevices->setObjectName(QStringLiteral("SearchDevicesCheckBox"));
    auto *sourceLayout = new QVBoxLayout(source);
    sourceLayout->addWidget(m_connectAtStart);
    sourceLayout->addWidget(m_searchDevices);
    sourceLayout->addWidget(m_readOnAllLevels);
    sourceLayout->addStretch();

    QWidget *view = page(m_pages, QStringLiteral(" Вид"));
    // Screen font size: divisor 1, range 8 to 12.
    m_fontSize = makeSpin(view, 1, 8, 12);
    m_fontBold = new QCheckBox(QStringLiteral("Жирный шрифт"), view);
    m_describeButtons = new QCheckBox(QStringLiteral("Подписывать кнопки"), view);
    m_gridOrientation = new QCheckBox(QStringLiteral("Выбирать расположение таблицы групп"), view);
    m_yesAsPlus = new QCheckBox(QStringLiteral("Показывать \"Да\" как \"+\" в таблицах групп"), view);
    m_keepSameDevice = new QCheckBox(QStringLiteral("Выбирать один прибор в обоих режимах"), view);
    auto *viewLayout = new QFormLayout(view);
    viewLayout->addRow(QStringLiteral("Размер шрифта:"), m_fontSize);
    viewLayout->addRow(m_fontBold);
    viewLayout->addRow(m_describeButtons);
    viewLayout->addRow(m_gridOrientation);
    viewLayout->addRow(m_yesAsPlus);
    viewLayout->addRow(m_keepSameDevice);

    QWidget *print = page(m_pages, QStringLiteral(" Параметры печати"));
    m_printBold = new QCheckBox(QStringLiteral("Жирный шрифт"), print);
    // Print values use divisor 10. The ranges are 30–60 for font height, 10–100 for line spacing,
    // and 0–100 for each cell padding.
    m_printFontSize = makeSpin(print, 10, 30, 60);
    m_printLineIndent = makeSpin(print, 10, 10, 100);
    m_printLeftRight = makeSpin(print, 10, 0, 100);
    m_printTopBottom = makeSpin(print, 10, 0, 100);
    auto *printLayout = new QFormLayout(print);
    printLayout->addRow(QStringLiteral("Высота шрифта, мм:"), m_printFontSize);
    printLayout->addRow(m_printBold);
    printLayout->addRow(QStringLiteral("Междустрочный интервал, мм:"), m_printLineIndent);
    printLayout->addRow(QStringLiteral("Отступ слева и справа в ячейке, мм:"), m_printLeftRight);
    printLayout->addRow(QStringLiteral("Отступ сверху и снизу в ячейке, мм:"), m_printTopBottom);

    QWidget *reader = page(m_pages, QStringLiteral("Считыватель"));
    m_readerAddress = makeSpin(reader, 1, 1, 127);
    m_readerNumber = new QComboBox(reader);
    // collect() stores the combo index directly as readerNumber, so "любой" becomes 0 and the
    // items "1" and "2" become 1 and 2.
    m_readerNumber->addItems({QStringLiteral("любой"), QStringLiteral("1"), QStringLiteral("2")});
    auto *readerLayout = new QFormLayout(reader);
    readerLayout->addRow(QStringLiteral("Адрес прибора:"), m_readerAddress);
    readerLayout->addRow(QStringLiteral("Считыватель:"), m_readerNumber);

    m_accept = new QPushButton(QStringLiteral("Принять"), this);
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    // Only "Принять" accepts, so Execute() returns true only for it; "Закрыть" and closing the
    // window reject.
    connect(m_accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(close);

    // All four page tabs show at the default size, without scroll arrows.
    m_pages->setUsesScrollButtons(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);

    // Every editing widget reports its changes to updateState(). A widget left out of these lists
    // would still be collected, but its own edits would not update the accept button until some
    // other widget changed.
    for (QCheckBox *box : {m_connectAtStart, m_searchDevices, m_readOnAllLevels, m_fontBold, m_describeButtons,
                           m_gridOrientation, m_yesAsPlus, m_keepSameDevice, m_printBold})
        connect(box, &QCheckBox::toggled, this, &TSettingsForm::updateState);
    for (TDivisorSpinEdit *spin : {m_fontSize, m_printFontSize, m_printLineIndent, m_printLeftRight,
                                   m_printTopBottom, m_readerAddress})
        connect(spin, &TDivisorSpinEdit::OnChange, this, &TSettingsForm::updateState);
    connect(m_readerNumber, &QComboBox::currentIndexChanged, this, &TSettingsForm::updateState);
}

bool TSettingsForm::Execute(Page startPage, const DevtuneSettings &current)
{
    // m_edited starts as a full copy, so any field collect() does not write keeps its incoming
    // value.
    m_current = current;
    m_edited = current;
    fill(current);
    // Works only because the constructor adds the pages in the same order as the Page enum.
    m_pages->setCurrentIndex(startPage);
    return exec() == QDialog::Accepted;
}

void TSettingsForm::fill(const DevtuneSettings &s)
{
    // Each setChecked or SetValue below may emit a change signal. Without this guard, collect()
    // would run mid-fill and read a mix of new and stale widget values into m_edited.
    m_filling = true;
    m_connectAtStart->setChecked(s.has(sardon::devtune::ConnectAtStart));
    m_searchDevices->setChecked(s.has(sardon::devtune::SearchDevices));
    m_readOnAllLevels->setChecked(s.has(sardon::devtune::ReadOnAllLevels));
    m_fontSize->SetValue(quint32(s.fontSize));
    m_fontBold->setChecked(s.fontBold);
    m_describeButtons->setChecked(s.has(sardon::devtune::DescribeButtons));
    m_gridOrientation->setChecked(s.has(sardon::devtune::ChooseGridOrientation));
    m_yesAsPlus->setChecked(s.has(sardon::devtune::YesAsPlus));
    m_keepSameDevice->setChecked(s.has(sardon::devtune::KeepSameDevice));
    m_printBold->setChecked(s.printFontBold);
    m_printFontSize->SetValue(quint32(s.printFontSize));
    m_printLineIndent->SetValue(quint32(s.printLineIndent));
    m_printLeftRight->SetValue(quint32(s.printLeftRightIndent));
    m_printTopBottom->SetValue(quint32(s.printTopBottomIndent));
    m_readerAddress->SetValue(quint32(s.readerAddress));
    // readerNumber is used directly as the combo index; 0 selects "любой".
    m_readerNumber->setCurrentIndex(s.readerNumber);
    m_filling = false;
    // One explicit update after filling sets the search box's enabled state and the accept button
    // from the complete widget state.
    updateState();
}

void TSettingsForm::collect()
{
    // Writes into m_edited in place, so fields the dialog has no widget for keep the values copied
    // in by Execute().
    DevtuneSettings &s = m_edited;
    s.set(sardon::devtune::ConnectAtStart, m_connectAtStart->isChecked());
    s.set(sardon::devtune::SearchDevices, m_searchDevices->isChecked());
    s.set(sardon::devtune::ReadOnAllLevels, m_readOnAllLevels->isChecked());
    s.fontSize = int(m_fontSize->Value());
    s.fontBold = m_fontBold->isChecked();
    s.set(sardon::devtune::DescribeButtons, m_describeButtons->isChecked());
    s.set(sardon::devtune::ChooseGridOrientation, m_gridOrientation->isChecked());
    s.set(sardon::devtune::YesAsPlus, m_yesAsPlus->isChecked());
    s.set(sardon::devtune::KeepSameDevice, m_keepSameDevice->isChecked());
    s.printFontBold = m_printBold->isChecked();
    s.printFontSize = int(m_printFontSize->Value());
    s.printLineIndent = int(m_printLineIndent->Value());
    s.printLeftRightIndent = int(m_printLeftRight->Value());
    s.printTopBottomIndent = int(m_printTopBottom->Value());
    s.readerAddress = int(m_readerAddress->Value());
    s.readerNumber = m_readerNumber->currentIndex();
}

void TSettingsForm::updateState()
{
    if (m_filling)
        return;
    // The search box can be changed only while connect-at-start is checked. Its checked state is
    // still collected while it is disabled.
    m_searchDevices->setEnabled(m_connectAtStart->isChecked());
    collect();
    // For example, toggling a box on and then back off makes the copy equal to the baseline again
    // and disables the button.
    m_accept->setEnabled(!m_edited.sameDialogFields(m_current));
}

} // namespace sardon::devtune
