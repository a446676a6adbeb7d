/*
 * Builds the loop health review of the session's store over a chosen period and shows it in a
 * sortable, filterable table. The period row and the clock feed periodFor; RefreshClick turns the
 * result into a THealthRequest, keeps the review in m_report and gives its rows to
 * THealthTableModel, which THealthFilterModel narrows by the verdict, zone and type boxes.
 * fillFilters rebuilds the zone and type choices from each new review and runs before
 * applyFilters. Exports and sensorWanted both use m_report, so they follow the last refresh, not
 * what the date edits show now.
 */
#include "sensorlog/ui/health_form.h"

#include "common/core/date_time_value.h"
#include "common/core/error.h"
#include "common/core/registry.h"
#include "common/widgets/shell_open.h"
#include "sensorlog/core/acp_periods.h"
#include "sensorlog/core/sensorlog_settings.h"
#include "sensorlog/reports/report_files.h"
#include "sensorlog/reports/report_walk.h"
#include "sensorlog/session/sensorlog_session.h"
#include "sensorlog/ui/health_settings_form.h"
#include "sensorlog/ui/health_table_model.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

namespace sardon::sensorlog {

using namespace reports;

namespace {

// The order of the verdict choices after "все"; each is stored in the box as its int value.
constexpr THealthVerdict kVerdicts[] = {THealthVerdict::NoData, THealthVerdict::LeavesBand, THealthVerdict::Noise,
                                       THealthVerdict::Drift, THealthVerdict::Normal};

// LeavesBand gets its own wording for the filter; the other verdicts take the text the report
// gives a default row that carries only that verdict.
QString verdictChoiceText(THealthVerdict v)
{
    if (v == THealthVerdict::LeavesBand)
        return QStringLiteral("выйдет за пределы");
    THealthRow r;
    r.verdict = v;
    return healthVerdictText(r);
}

} // namespace

// The default clock is already used by the constructor's own setPeriod call, so a clock set later
// only affects later calls.
THealthForm::THealthForm(TSensorlogSession &session, QWidget *parent)
    : QDialog(parent), m_session(session), m_clock([] { return datetime::now(); })
{
    setWindowTitle(QStringLiteral("Состояние шлейфов"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1100, 560);
    auto *layout = new QVBoxLayout(this);

    auto *periodRow = new QHBoxLayout;
    periodRow->addWidget(new QLabel(QStringLiteral("Период:"), this));
    m_periodBox = new QComboBox(this);
    // Item i stands for period choice i, the index periodFor is given.
    for (int i = 0; i < kPeriodCount; ++i)
        m_periodBox->addItem(periodChoiceText(i));
    periodRow->addWidget(m_periodBox);
    periodRow->addWidget(new QLabel(QStringLiteral("от:"), this));
    m_fromEdit = new QDateTimeEdit(this);
    m_fromEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    periodRow->addWidget(m_fromEdit);
    periodRow->addWidget(new QLabel(QStringLiteral("до:"), this));
    m_toEdit = new QDateTimeEdit(this);
    m_toEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    periodRow->addWidget(m_toEdit);
    auto *refresh = new QPushButton(QStringLiteral("Обновить"), this);
    connect(refresh, &QPushButton::clicked, this, &THealthForm::RefreshClick);
    periodRow->addWidget(refresh);
    periodRow->addStretch();
    m_exportButton = new QToolButton(this);
    m_exportButton->setText(QStringLiteral("Экспорт"));
    m_exportButton->setPopupMode(QToolButton::InstantPopup);
    auto *exportMenu = new QMenu(m_exportButton);
    // Each action writes the current m_report in its format and opens the file.
    exportMenu->addAction(QStringLiteral("HTML браузер"), this, [this] { exportReview(THealthFormat::Html); });
    exportMenu->addAction(QStringLiteral("Текст с разделителями"), this, [this] { exportReview(THealthFormat::Text); });
    exportMenu->addAction(QStringLiteral("MS Excel"), this, [this] { exportReview(THealthFormat::Xlsx); });
    m_exportButton->setMenu(exportMenu);
    periodRow->addWidget(m_exportButton);
    auto *settings = new QPushButton(QStringLiteral("Настройка..."), this);
    connect(settings, &QPushButton::clicked, this, &THealthForm::SettingsClick);
    periodRow->addWidget(settings);
    layout->addLayout(periodRow);

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("Оценка:"), this));
    m_verdictBox = new QComboBox(this);
    m_verdictBox->addItem(QStringLiteral("все"));
    for (THealthVerdict v : kVerdicts)
        m_verdictBox->addItem(verdictChoiceText(v), int(v));
    filterRow->addWidget(m_verdictBox);
    filterRow->addWidget(new QLabel(QStringLiteral("Раздел:"), this));
    m_zoneBox = new QComboBox(this);
    filterRow->addWidget(m_zoneBox);
    filterRow->addWidget(new QLabel(QStringLiteral("Тип:"), this));
    m_typeBox = new QComboBox(this);
    m_typeBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    filterRow->addWidget(m_typeBox);
    filterRow->addStretch();
    m_summary = new QLabel(this);
    filterRow->addWidget(m_summary);
    layout->addLayout(filterRow);

    m_model = new THealthTableModel(this);
    m_filter = new THealthFilterModel(this);
    m_filter->setSourceModel(m_model);
    m_table = new QTableView(this);
    m_table->setModel(m_filter);
    m_table->setSortingEnabled(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The trend column is the model's extra column after the report columns, and the delegate
    // paints it.
    m_table->setItemDelegateForColumn(m_model->trendColumn(), new THealthTrendDelegate(m_table));
    m_table->verticalHeader()->setDefaultSectionSize(26);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The verdict and the trend where they are seen first, after the sensor's
    // name; the files keep the columns in their order.
    m_table->horizontalHeader()->moveSection(kHealthVerdict, kHealthType + 1);
    m_table->horizontalHeader()->moveSection(m_model->trendColumn(), kHealthType + 2);
    // The verdict column sorts by its sort value (rank, then days), not by its text.
    m_table->sortByColumn(kHealthVerdict, Qt::AscendingOrder);
    connect(m_table, &QTableView::doubleClicked, this, &THealthForm::TableDoubleClick);
    layout->addWidget(m_table, 1);

    m_settingsForm = new THealthSettingsForm(this);

    // Choosing a period only enables or disables the date edits; the review is rebuilt only by
    // "Обновить". The filter boxes filter again at once.
    connect(m_periodBox, &QComboBox::currentIndexChanged, this, &THealthForm::periodChoiceChanged);
    for (QComboBox *box : {m_verdictBox, m_zoneBox, m_typeBox})
        connect(box, &QComboBox::currentIndexChanged, this, &THealthForm::applyFilters);

    Registry registry;
    // The settings key is opened without write access; these settings stay unless
    // setHealthSettings replaces them.
    m_settings.load(registry.openKey(kSettingsKeyPath, false));
    // No review is made here, so the table starts empty until the first refresh.
    setPeriod(kPeriodLast30Days);
}

void THealthForm::setHealthSettings(const THealthSettings &settings, bool store)
{
    // With store false, SettingsClick keeps accepted settings in memory only.
    m_settings = settings;
    m_storeSettings = store;
}

void THealthForm::setPeriod(int index, double begin, double end)
{
    // begin and end only matter for the choices that take dates given by the user; the other
    // choices are worked out from the clock.
    const TPeriod period = periodFor(index, m_clock(), TPeriod{begin, end});
    m_fromEdit->setDateTime(datetime::toQDateTime(period.begin));
    m_toEdit->setDateTime(datetime::toQDateTime(period.end));
    m_periodBox->setCurrentIndex(index);
    // setCurrentIndex emits no signal when the index is unchanged, so the edits' enabled state is
    // updated here directly.
    periodChoiceChanged();
}

void THealthForm::periodChoiceChanged()
{
    const int index = m_periodBox->currentIndex();
    // "from" is editable for a given period and a period from a date; "to" only for a given
    // period.
    m_fromEdit->setEnabled(index == kPeriodGiven || index == kPeriodFromDate);
    m_toEdit->setEnabled(index == kPeriodGiven);
}

void THealthForm::RefreshClick()
{
    const int index = m_periodBox->currentIndex();
    // The edits' times are passed as the given period and then rewritten with the result, so they
    // show exactly the period under review.
    const TPeriod given{datetime::fromQDateTime(m_fromEdit->dateTime()), datetime::fromQDateTime(m_toEdit->dateTime())};
    const TPeriod period = periodFor(index, m_clock(), given);
    m_fromEdit->setDateTime(datetime::toQDateTime(period.begin));
    m_toEdit->setDateTime(datetime::toQDateTime(period.end));

    THealthRequest request;
    request.begin = period.begin;
    request.end = period.end;
    request.convert = m_session.settings().convert;
    request.settings = m_settings;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The store is passed mutable to makeHealthReport; the wait cursor covers that call.
    m_report = makeHealthReport(m_session.mutableStore(), request, m_clock());
    QApplication::restoreOverrideCursor();
    // The model receives the rows and the session's lists, which it uses to name the loop types.
    m_model->setRows(m_report.rows, &m_session.lists());
    fillFilters();
    applyFilters();
}

void THealthForm::fillFilters()
{
    // The current choices are remembered so that a refresh keeps them if the new review still has
    // those values.
    const QVariant zone = m_zoneBox->currentData(), type = m_typeBox->currentData();
    std::set<std::uint16_t> zones, types;
    for (const THealthRow &r : m_report.rows) {
        zones.insert(r.zone);
        types.insert(r.typeCode);
    }
    // Blocking stops applyFilters from running on every clear and add; RefreshClick calls it once
    // afterwards.
    const QSignalBlocker z(m_zoneBox), t(m_typeBox);
    m_zoneBox->clear();
    m_zoneBox->addItem(QStringLiteral("все"));
    for (std::uint16_t v : zones)
        m_zoneBox->addItem(v ? QString::number(v) : QStringLiteral("не задан"), int(v));
    m_typeBox->clear();
    m_typeBox->addItem(QStringLiteral("все"));
    for (std::uint16_t v : types)
        m_typeBox->addItem(v == 0xFFFF ? QStringLiteral("не известен") : loopTypeTextOf(&m_session.lists(), v), int(v));
    // findData gives -1 when the old value is gone, and max turns that into 0, "все".
    m_zoneBox->setCurrentIndex(std::max(0, m_zoneBox->findData(zone)));
    m_typeBox->setCurrentIndex(std::max(0, m_typeBox->findData(type)));
}

void THealthForm::applyFilters()
{
    const QVariant verdict = m_verdictBox->currentData(), zone = m_zoneBox->currentData(),
                   type = m_typeBox->currentData();
    // "все" carries no data, so its invalid QVariant becomes "no filter" on that column.
    m_filter->setVerdict(verdict.isValid() ? std::optional(THealthVerdict(verdict.toInt())) : std::nullopt);
    m_filter->setZone(zone.isValid() ? std::optional(std::uint16_t(zone.toInt())) : std::nullopt);
    m_filter->setType(type.isValid() ? std::optional(std::uint16_t(type.toInt())) : std::nullopt);
    // For example "Датчиков: 3 из 12": rows left by the filter out of all rows of the review.
    m_summary->setText(QStringLiteral("Датчиков: %1 из %2").arg(m_filter->rowCount()).arg(m_model->rowCount()));
}

QString THealthForm::exportReview(THealthFormat format, bool open)
{
    // The folder is the reports folder unless setOutputFolder chose another; the file name depends
    // only on the format.
    const QString folder = m_folder.isEmpty() ? reportsFolder() : m_folder;
    const QString path = QDir(folder).filePath(healthFileName(format));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        writeHealthReport(format, m_report, &m_session.lists(), path);
    } catch (const Error &e) {
        QApplication::restoreOverrideCursor();
        QMessageBox box(QMessageBox::Information, QStringLiteral("Сообщение"), e.text(), QMessageBox::NoButton, this);
        box.addButton(QStringLiteral("Ok"), QMessageBox::AcceptRole);
        box.exec();
        return {};
    }
    QApplication::restoreOverrideCursor();
    // open false lets a caller write the file without opening it.
    if (open)
        widgets::shellOpen(QFileInfo(path).absoluteFilePath());
    return path;
}

void THealthForm::SettingsClick()
{
    // The form is loaded with the current settings each time, so cancelling leaves m_settings as
    // it was.
    m_settingsForm->setSettings(m_settings);
    if (m_settingsForm->exec() != QDialog::Accepted)
        return;
    m_settings = m_settingsForm->settings();
    if (m_storeSettings) {
        Registry registry;
        RegistryKey key = registry.openKey(kSettingsKeyPath, true);
        m_settings.save(key);
    }
    // The review is redone only when there is a last review, with rows or a non-empty period, so
    // the new thresholds apply to the table shown.
    if (!m_report.rows.empty() || m_report.end > m_report.begin)
        RefreshClick();
}

void THealthForm::TableDoubleClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The index belongs to the sorted and filtered view, so it is mapped to the model's row first.
    const THealthRow &r = m_model->row(m_filter->mapToSource(index).row());
    // The review's own period is sent, not the current edits.
    emit sensorWanted(r.address, r.loop, m_report.begin, m_report.end);
}

} // namespace sardon::sensorlog
