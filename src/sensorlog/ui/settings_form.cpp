/*
 * A settings dialog that edits a copy of TSensorlogSettings. setup stores the original and an
 * edited copy, fills the controls through showSettings, then runs onChanged. Every watched control
 * also calls onChanged, which reads all controls back into the edited copy and refreshes the
 * dependent enabled states and swatches. It then shows the first validation error and enables
 * Accept only when there is no error and the copy differs from the original. Colours are never
 * read from controls: the colour list and swatch buttons write straight into the edited copy
 * through a replaceable chooser callback, which by default is the standard colour dialog.
 */
#include "sensorlog/ui/settings_form.h"

#include "common/widgets/setup_note.h"
#include "sensorlog/core/acp_periods.h"
#include "sensorlog/core/settings_checks.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace sardon::sensorlog {

namespace {
// Fills a 28 by 14 pixmap with the colour and frames it in black. The rectangle is shrunk by one
// pixel because drawRect's outline reaches one pixel beyond its right and bottom edges.
QIcon swatchIcon(TRgb colour)
{
    QPixmap pixmap(28, 14);
    pixmap.fill(QColor::fromRgb(colour));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

QSpinBox *spinBox(int low, int high)
{
    auto *box = new QSpinBox;
    box->setRange(low, high);
    return box;
}
} // namespace

TSettingsForm::TSettingsForm(QWidget *parent)
    : QDialog(parent)
    , m_chooseColour([this](TRgb colour, const QString &title) -> std::optional<TRgb> {
        const QColor chosen = QColorDialog::getColor(QColor::fromRgb(colour), this, title);
        // An invalid colour means the dialog was cancelled, and gives no value. The alpha byte is
        // masked off, keeping only 24 RGB bits, so 0xFF336699 becomes 0x336699.
        return chosen.isValid() ? std::optional<TRgb>(chosen.rgb() & 0xFFFFFF) : std::nullopt;
    })
{
    setWindowTitle(QStringLiteral("Настройка"));
    m_pages = new QTabWidget;
    m_pages->addTab(buildSourcePage(), QStringLiteral("Источник"));
    m_pages->addTab(buildViewPage(), QStringLiteral("  Вид"));
    m_pages->addTab(buildPeriodPage(), QStringLiteral("Период"));
    m_pages->addTab(buildGraphPage(), QStringLiteral("Тип графика"));
    m_pages->addTab(buildExportPage(), QStringLiteral("Экспорт"));

    m_error = new QLabel;
    m_error->setStyleSheet(QStringLiteral("color: red"));
    m_accept = new QPushButton(QStringLiteral("Принять"));
    auto *close = new QPushButton(QStringLiteral("Закрыть"));
    connect(m_accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_error, 1);
    buttons->addWidget(m_accept);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
}

void TSettingsForm::watch(QObject *control)
{
    // Connects the one change signal that fits the control's type. The QAbstractButton branch
    // comes last and covers check boxes and radio buttons; any other type stays unconnected.
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        connect(edit, &QLineEdit::textChanged, this, &TSettingsForm::onChanged);
    else if (auto *spin = qobject_cast<QSpinBox *>(control))
        connect(spin, &QSpinBox::valueChanged, this, &TSettingsForm::onChanged);
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        connect(combo, &QComboBox::currentIndexChanged, this, &TSettingsForm::onChanged);
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        connect(button, &QAbstractButton::toggled, this, &TSettingsForm::onChanged);
}

QWidget *TSettingsForm::buildSourcePage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    m_fileRadio = new QRadioButton(QStringLiteral("Файл"));
    m_file = new QLineEdit;
    auto *browse = new QPushButton(QStringLiteral("..."));
    browse->setFixedWidth(30);
    connect(browse, &QPushButton::clicked, this, &TSettingsForm::browseFile);
    // The demo file installed with the suite, for a first try.
    auto *demo = new QPushButton(QStringLiteral("Демо-файл"));
    demo->setObjectName(QStringLiteral("demoFile"));
    demo->setToolTip(QStringLiteral("Демонстрационный файл, установленный вместе с программой"));
    // The button is disabled when no demo file is found, which the empty path signals. Clicking it
    // checks the file source and sets the path; both are watched controls, so onChanged follows.
    const QString demoFile = widgets::demoDataPath(QStringLiteral("demo.acp"));
    demo->setEnabled(!demoFile.isEmpty());
    connect(demo, &QPushButton::clicked, this, [this, demoFile] {
        m_fileRadio->setChecked(true);
        m_file->setText(demoFile);
    });
    m_remoteRadio = new QRadioButton(QStringLiteral("Удаленный сервер, IP :"));
    m_address = new QLineEdit;
    m_port = new QLineEdit;
    // The length limit caps the port at four digits; portError judges the content.
    m_port->setMaxLength(4);
    m_port->setFixedWidth(60);
    m_comRadio = new QRadioButton(QStringLiteral("COM - клиент"));
    // The COM source can appear checked when the stored settings say so, but it cannot be chosen
    // here.
    m_comRadio->setEnabled(false);
    m_sync = new QCheckBox(QStringLiteral("Синхронизировать просмотр АЦП с событиями АРМ R7700"));
    m_update = new QCheckBox(QStringLiteral("Дочитывать данные каждые"));
    m_updateSeconds = spinBox(1, kMaxUpdateSeconds);

    grid->addWidget(m_fileRadio, 0, 0);
    grid->addWidget(m_file, 0, 1, 1, 3);
    grid->addWidget(browse, 0, 4);
    grid->addWidget(demo, 0, 5);
    grid->addWidget(m_remoteRadio, 1, 0);
    grid->addWidget(m_address, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Порт:")), 1, 2);
    grid->addWidget(m_port, 1, 3);
    grid->addWidget(m_comRadio, 2, 0);
    grid->addWidget(m_sync, 3, 0, 1, 6);
    auto *update = new QHBoxLayout;
    update->addWidget(m_update);
    update->addWidget(m_updateSeconds);
    update->addWidget(new QLabel(QStringLiteral("секунд")));
    update->addStretch();
    grid->addLayout(update, 4, 0, 1, 6);
    grid->setRowStretch(5, 1);
    // Every control whose value goes into the settings is watched. The browse and demo buttons are
    // not, because they act through the watched file field and source radio.
    for (QObject *c : {static_cast<QObject *>(m_fileRadio), static_cast<QObject *>(m_remoteRadio),
                       static_cast<QObject *>(m_file), static_cast<QObject *>(m_address),
                       static_cast<QObject *>(m_port), static_cast<QObject *>(m_sync),
                       static_cast<QObject *>(m_update), static_cast<QObject *>(m_updateSeconds)})
        watch(c);
    return page;
}

QWidget *TSettingsForm::buildViewPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *fonts = new QGridLayout;
    // Both font sizes share the kMinFontSize to kMaxFontSize range; a stored size outside it is
    // clamped by the spin box when shown.
    m_graphFont = spinBox(kMinFontSize, kMaxFontSize);
    m_listFont = spinBox(kMinFontSize, kMaxFontSize);
    m_listBold = new QCheckBox(QStringLiteral("Жирный"));
    fonts->addWidget(new QLabel(QStringLiteral("Размер шрифта на графике (8 - 12):")), 0, 0);
    fonts->addWidget(m_graphFont, 0, 1);
    fonts->addWidget(new QLabel(QStringLiteral("Размер шрифта списка (8 - 12):")), 1, 0);
    fonts->addWidget(m_listFont, 1, 1);
    fonts->addWidget(m_listBold, 1, 2);
    fonts->setColumnStretch(3, 1);
    layout->addLayout(fonts);

    layout->addWidget(new QLabel(QStringLiteral("Настройка цветов:")));
    auto *colours = new QHBoxLayout;
    m_colours = new QListWidget;
    m_colours->setIconSize(QSize(28, 14));
    m_colours->setMaximumHeight(110);
    // Row e of the list is colour entry e, so currentRow is used directly as the fontColours index
    // in chooseEntryColour and showColours.
    for (int e = 0; e < kColourEntries; ++e)
        m_colours->addItem(colourEntryCaption(e));
    m_colours->setCurrentRow(0);
    m_colourButton = new QPushButton(QStringLiteral("Цвет..."));
    connect(m_colourButton, &QPushButton::clicked, this, &TSettingsForm::chooseEntryColour);
    // Double-clicking an entry and pressing the button both edit the current row.
    connect(m_colours, &QListWidget::itemDoubleClicked, this, &TSettingsForm::chooseEntryColour);
    colours->addWidget(m_colours, 1);
    colours->addWidget(m_colourButton, 0, Qt::AlignTop);
    layout->addLayout(colours);

    m_hScroll = new QCheckBox(QStringLiteral("Горизонтальный скроллер"));
    m_vScroll = new QCheckBox(QStringLiteral("Вертикальный скроллер"));
    layout->addWidget(m_hScroll);
    layout->addWidget(m_vScroll);

    auto *grid = new QGroupBox(QStringLiteral(" Сетка "));
    auto *gridLayout = new QGridLayout(grid);
    m_gridAuto = new QRadioButton(QStringLiteral("С автоматическим выбором шага"));
    m_gridManual = new QRadioButton(QStringLiteral("С ручным выбором шага (1-255)"));
    m_gridNone = new QRadioButton(QStringLiteral("Скрыть сетку"));
    m_gridStep = spinBox(1, 255);
    gridLayout->addWidget(m_gridAuto, 0, 0);
    gridLayout->addWidget(m_gridManual, 1, 0);
    gridLayout->addWidget(m_gridStep, 1, 1);
    gridLayout->addWidget(m_gridNone, 2, 0);
    gridLayout->setColumnStretch(2, 1);
    layout->addWidget(grid);
    layout->addStretch();
    for (QObject *c : {static_cast<QObject *>(m_graphFont), static_cast<QObject *>(m_listFont),
                       static_cast<QObject *>(m_listBold), static_cast<QObject *>(m_hScroll),
                       static_cast<QObject *>(m_vScroll), static_cast<QObject *>(m_gridAuto),
                       static_cast<QObject *>(m_gridManual), static_cast<QObject *>(m_gridNone),
                       static_cast<QObject *>(m_gridStep)})
        watch(c);
    return page;
}

QWidget *TSettingsForm::buildPeriodPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Отображать данные")));
    m_period = new QComboBox;
    // The combo index is the period choice index that the settings store. Choices 0 and 10 are the
    // ones that use the explicit bounds below.
    for (int i = 0; i < kPeriodCount; ++i)
        m_period->addItem(periodChoiceText(i));
    layout->addWidget(m_period);
    m_bounds = new QWidget;
    // The two bound fields sit in one widget so that onChanged can hide them together.
    auto *bounds = new QFormLayout(m_bounds);
    bounds->setContentsMargins(0, 0, 0, 0);
    m_begin = new QLineEdit;
    m_end = new QLineEdit;
    bounds->addRow(QStringLiteral("от:"), m_begin);
    bounds->addRow(QStringLiteral("до:"), m_end);
    bounds->addRow(new QLabel(QStringLiteral("Формат значений ДД.ММ.ГГ ЧЧ:ММ:CC")));
    layout->addWidget(m_bounds);
    layout->addStretch();
    for (QObject *c : {static_cast<QObject *>(m_period), static_cast<QObject *>(m_begin), static_cast<QObject *>(m_end)})
        watch(c);
    return page;
}

QPushButton *TSettingsForm::colourSwatch(TRgb TSensorlogSettings::*colour, const QString &caption)
{
    auto *button = new QPushButton;
    button->setIconSize(QSize(28, 14));
    button->setToolTip(caption);
    // Each swatch is remembered with a pointer to its settings member, so showColours can repaint
    // every swatch and the click handler can edit the right colour without a field per colour.
    m_swatches.emplace_back(button, colour);
    connect(button, &QPushButton::clicked, this, [this, colour, caption] {
        // The chooser gets the caption trimmed, since some captions carry trailing blanks.
        // Cancelling yields no value, leaving the colour and the Accept state untouched.
        if (const auto chosen = m_chooseColour(m_edited.*colour, caption.trimmed())) {
            m_edited.*colour = *chosen;
            onChanged();
        }
    });
    return button;
}

QWidget *TSettingsForm::buildGraphPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    m_minMax = new QRadioButton(QStringLiteral("Минимальные и максимальные локальные значения"));
    m_averaged = new QRadioButton(QStringLiteral("Усреднённый"));
    int row = 0;
    layout->addWidget(m_minMax, row++, 0, 1, 3);
    // Each swatch goes in column 1 with its caption in column 2. Column 0 stays at least 20 pixels
    // wide, so swatches are indented under their radio button.
    const auto swatchRow = [&](TRgb TSensorlogSettings::*colour, const char *caption) {
        const QString text = QString::fromUtf8(caption);
        layout->addWidget(colourSwatch(colour, text), row, 1);
        layout->addWidget(new QLabel(text), row++, 2);
    };
    swatchRow(&TSensorlogSettings::maxColour, "Цвет графика максимального локального значения ");
    swatchRow(&TSensorlogSettings::minColour, "Цвет графика  минимального локального значения");
    swatchRow(&TSensorlogSettings::exactColour, "Цвет графика при отображении  точного  значения");
    layout->addWidget(m_averaged, row++, 0, 1, 3);
    swatchRow(&TSensorlogSettings::meanColour, "Цвет графика  усредненного  локального  значения");
    m_scaleY = new QCheckBox(QStringLiteral("Автоматическое вертикальное масштабирование"));
    m_histogram = new QCheckBox(QStringLiteral("Гистограмма с шириной столбца"));
    m_histogramWidth = spinBox(1, 1000);
    m_convert = new QCheckBox(QStringLiteral("Пересчитывать АЦП в соответствующие значения единиц СИ"));
    layout->addWidget(m_scaleY, row++, 0, 1, 3);
    auto *histogram = new QHBoxLayout;
    histogram->addWidget(m_histogram);
    histogram->addWidget(m_histogramWidth);
    histogram->addStretch();
    layout->addLayout(histogram, row++, 0, 1, 3);
    layout->addWidget(m_convert, row++, 0, 1, 3);
    layout->setColumnMinimumWidth(0, 20);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(row, 1);
    for (QObject *c : {static_cast<QObject *>(m_minMax), static_cast<QObject *>(m_averaged),
                       static_cast<QObject *>(m_scaleY), static_cast<QObject *>(m_histogram),
                       static_cast<QObject *>(m_histogramWidth), static_cast<QObject *>(m_convert)})
        watch(c);
    return page;
}

QWidget *TSettingsForm::buildExportPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *text = new QLabel(QStringLiteral(
        "Для некоторых типов шлейфов значения АЦП можно пересчитать в единицы измерения, "
        "например значения R7700-DX6 в градусы Цельсия. Укажите, какие значения записывать "
        "в отчёты при экспорте."));
    text->setWordWrap(true);
    layout->addWidget(text);
    const char *captions[4] = {"Предлагать выбор при экспорте", "Только значения АЦП",
                               "Только пересчитанные значения", "АЦП и пересчитанные значения"};
    // In the order the page lists them: the three fixed choices, then asking.
    for (int type : {kExportAdc, kExportConverted, kExportBoth, kExportAsk}) {
        // captions and m_export are both indexed by the type value, while the loop fixes the order
        // on the page. This relies on the four constants being 0 to 3 in caption order.
        m_export[std::size_t(type)] = new QRadioButton(QString::fromUtf8(captions[type]));
        layout->addWidget(m_export[std::size_t(type)]);
        watch(m_export[std::size_t(type)]);
    }
    layout->addStretch();
    return page;
}

void TSettingsForm::setColourChooser(std::function<std::optional<TRgb>(TRgb, const QString &)> chooser)
{
    // Replaces the colour dialog for both the list entries and the swatches.
    m_chooseColour = std::move(chooser);
}

void TSettingsForm::setup(const TSensorlogSettings &settings, int page, double now)
{
    // The original is kept for change detection and as the fallback for bounds that do not parse.
    m_original = settings;
    m_edited = settings;
    m_now = now;
    showSettings();
    // The page is clamped, so asking for page 9 with five tabs opens the last tab.
    m_pages->setCurrentIndex(std::clamp(page, 0, m_pages->count() - 1));
    // Runs once after filling, so the enabled states, error text and Accept button reflect the
    // loaded values.
    onChanged();
}

void TSettingsForm::showSettings()
{
    // While this is set, onChanged returns at once. Otherwise each setChecked or setText below
    // would read half-filled controls back into m_edited.
    m_showing = true;
    const TSensorlogSettings &s = m_edited;
    m_fileRadio->setChecked(s.source == kSourceFile);
    m_remoteRadio->setChecked(s.source == kSourceRemote);
    m_comRadio->setChecked(s.source == kSourceCom);
    m_file->setText(s.acpFile);
    m_address->setText(s.ipAddress);
    m_port->setText(QString::number(s.port));
    m_sync->setChecked(s.synchronise);
    m_update->setChecked(s.updateCheck);
    m_updateSeconds->setValue(s.updateSeconds);

    m_graphFont->setValue(s.fontColours[kAxisColour].size);
    m_listFont->setValue(s.fontColours[kSensorColour].size);
    m_listBold->setChecked(s.fontColours[kSensorColour].bold);
    m_hScroll->setChecked(s.hScroll);
    m_vScroll->setChecked(s.vScroll);
    m_gridAuto->setChecked(s.gridMode == 0);
    m_gridManual->setChecked(s.gridMode == 1);
    m_gridNone->setChecked(s.gridMode == 2);
    m_gridStep->setValue(s.gridStep);

    m_period->setCurrentIndex(s.periodIndex);
    // Bounds never set (a fresh installation) are offered as today so far.
    const bool unset = s.periodBegin < 1 || s.periodEnd < 1;
    m_shownBeginValue = unset ? std::floor(m_now) : s.periodBegin;
    m_shownEndValue = unset ? m_now : s.periodEnd;
    // The texts and values as shown are kept so readBound can tell an untouched field from an
    // edited one.
    m_shownBegin = periodBoundText(m_shownBeginValue);
    m_shownEnd = periodBoundText(m_shownEndValue);
    m_begin->setText(m_shownBegin);
    m_end->setText(m_shownEnd);

    m_minMax->setChecked(s.graphType == 0);
    m_averaged->setChecked(s.graphType == 1);
    m_scaleY->setChecked(s.scaleY);
    m_histogram->setChecked(s.histogram);
    m_histogramWidth->setValue(s.histogramWidth);
    m_convert->setChecked(s.convert);
    // All export buttons are cleared first, so a stored type outside 0 to 3 leaves none checked.
    for (QRadioButton *button : m_export)
        button->setChecked(false);
    if (s.exportValueType >= 0 && s.exportValueType < int(m_export.size()))
        m_export[std::size_t(s.exportValueType)]->setChecked(true);
    showColours();
    m_showing = false;
}

void TSettingsForm::showColours()
{
    for (int e = 0; e < kColourEntries; ++e)
        m_colours->item(e)->setIcon(swatchIcon(m_edited.fontColours[std::size_t(e)].colour));
    for (const auto &[button, colour] : m_swatches)
        button->setIcon(swatchIcon(m_edited.*colour));
}

void TSettingsForm::readControls()
{
    TSensorlogSettings &s = m_edited;
    s.source = m_remoteRadio->isChecked() ? kSourceRemote : m_comRadio->isChecked() ? kSourceCom : kSourceFile;
    s.acpFile = m_file->text();
    s.ipAddress = m_address->text().trimmed();
    // A port that fails portError leaves the previous port in m_edited. errorText still reports
    // the problem while the remote source is selected.
    if (portError(m_port->text()).isEmpty())
        s.port = m_port->text().trimmed().toInt();
    s.synchronise = m_sync->isChecked();
    s.updateCheck = m_update->isChecked();
    s.updateSeconds = m_updateSeconds->value();

    s.fontColours[kAxisColour].size = m_graphFont->value();
    s.fontColours[kSensorColour].size = m_listFont->value();
    s.fontColours[kSensorColour].bold = m_listBold->isChecked();
    s.hScroll = m_hScroll->isChecked();
    s.vScroll = m_vScroll->isChecked();
    // The grid mode is 0 for automatic, 1 for manual and 2 for none, matching showSettings.
    s.gridMode = m_gridManual->isChecked() ? 1 : m_gridNone->isChecked() ? 2 : 0;
    s.gridStep = m_gridStep->value();

    s.periodIndex = m_period->currentIndex();
    // A bound left as shown is the value shown, exactly (the text shows whole
    // seconds); while the choice does not use the bounds they stay as stored.
    const bool boundsUsed = s.periodIndex == 0 || s.periodIndex == 10;
    const auto readBound = [boundsUsed](const QLineEdit *edit, const QString &shown, double shownValue, double original) {
        if (edit->text() == shown)
            return boundsUsed ? shownValue : original;
        return parsePeriodText(edit->text()).value_or(original);
    };
    s.periodBegin = readBound(m_begin, m_shownBegin, m_shownBeginValue, m_original.periodBegin);
    s.periodEnd = readBound(m_end, m_shownEnd, m_shownEndValue, m_original.periodEnd);

    s.graphType = m_averaged->isChecked() ? 1 : 0;
    s.scaleY = m_scaleY->isChecked();
    s.histogram = m_histogram->isChecked();
    s.histogramWidth = m_histogramWidth->value();
    s.convert = m_convert->isChecked();
    for (int type = 0; type < int(m_export.size()); ++type) {
        if (m_export[std::size_t(type)]->isChecked())
            s.exportValueType = type;
    }
}

QString TSettingsForm::errorText() const
{
    // The port is checked only for the remote source; the period is always checked, and it
    // supplies the result when the port is fine.
    if (m_remoteRadio->isChecked()) {
        const QString port = portError(m_port->text());
        if (!port.isEmpty())
            return port;
    }
    return periodError(m_period->currentIndex(), m_begin->text(), m_end->text(), m_now);
}

void TSettingsForm::onChanged()
{
    if (m_showing)
        return;
    readControls();
    const int index = m_period->currentIndex();
    // The bounds are shown for choices 0 and 10, but the end bound is editable only for choice 0.
    m_bounds->setVisible(index == 0 || index == 10);
    m_end->setEnabled(index == 0);
    m_file->setEnabled(m_fileRadio->isChecked());
    m_address->setEnabled(m_remoteRadio->isChecked());
    m_port->setEnabled(m_remoteRadio->isChecked());
    m_updateSeconds->setEnabled(m_update->isChecked());
    m_gridStep->setEnabled(m_gridManual->isChecked());
    m_histogramWidth->setEnabled(m_histogram->isChecked());
    showColours();
    const QString error = errorText();
    m_error->setText(error);
    // The whole settings are compared, so undoing every change disables Accept again.
    m_accept->setEnabled(error.isEmpty() && !(m_edited == m_original));
}

void TSettingsForm::browseFile()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Открыть"), m_file->text(),
                                                      QStringLiteral("Файлы с АЦП статистикой (*.acp)"));
    if (!file.isEmpty())
        m_file->setText(file);
}

void TSettingsForm::chooseEntryColour()
{
    const int entry = m_colours->currentRow();
    // With no current row, or one beyond the entries, nothing happens.
    if (entry < 0 || entry >= kColourEntries)
        return;
    TRgb &colour = m_edited.fontColours[std::size_t(entry)].colour;
    // The entry's caption becomes the chooser's title. Only an accepted colour is written,
    // followed by onChanged to repaint the swatches and update Accept.
    if (const auto chosen = m_chooseColour(colour, colourEntryCaption(entry))) {
        colour = *chosen;
        onChanged();
    }
}

} // namespace sardon::sensorlog
