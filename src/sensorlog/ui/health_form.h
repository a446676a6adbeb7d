#pragma once
// "Состояние шлейфов": the loop health review of the store over a period, as
// a sortable table with filters by verdict, zone and type; exports through
// the report files; a double click asks for the sensor's graph over the
// review's period.

#include "sensorlog/core/health_settings.h"
#include "sensorlog/reports/health_report.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QTableView;
class QToolButton;

namespace sardon::sensorlog {

class TSensorlogSession;
class THealthTableModel;
class THealthFilterModel;
class THealthSettingsForm;

class THealthForm : public QDialog
{
    Q_OBJECT
public:
    // The window does not own the session.
    explicit THealthForm(TSensorlogSession &session, QWidget *parent = nullptr);

    // Where "now" comes from; the system clock unless a test fixes it.
    void setClock(std::function<double()> clock) { m_clock = std::move(clock); }
    // Where the exports go; the reports folder unless a test chooses another.
    void setOutputFolder(const QString &folder) { m_folder = folder; }
    // Settings come from and go to sensorlog's settings key unless a test
    // gives its own (then nothing is written).
    void setHealthSettings(const THealthSettings &settings, bool store);
    const THealthSettings &healthSettings() const { return m_settings; }

    // The period the review covers, from the choices of the graph.
    void setPeriod(int index, double begin = 0, double end = 0);

    // The review of the last "Обновить", as every export writes it.
    const reports::THealthReport &report() const { return m_report; }
    THealthTableModel *model() const { return m_model; }
    THealthFilterModel *filterModel() const { return m_filter; }
    QTableView *table() const { return m_table; }
    QComboBox *verdictFilter() const { return m_verdictBox; }
    QComboBox *zoneFilter() const { return m_zoneBox; }
    QComboBox *typeFilter() const { return m_typeBox; }
    QComboBox *periodChoice() const { return m_periodBox; }
    THealthSettingsForm *settingsForm() const { return m_settingsForm; }

    // Writes the review into the output folder and returns the path; shows
    // the error and returns nothing when it cannot be written.
    QString exportReview(reports::THealthFormat format, bool open = true);

signals:
    // The graph of this sensor over this period is wanted.
    void sensorWanted(std::uint8_t address, std::uint8_t loop, double begin, double end);

public slots:
    void RefreshClick();
    void SettingsClick();
    void TableDoubleClick(const QModelIndex &index);

private:
    void periodChoiceChanged();
    void fillFilters();
    void applyFilters();

    TSensorlogSession &m_session;
    std::function<double()> m_clock;
    QString m_folder;
    THealthSettings m_settings;
    bool m_storeSettings = true;
    reports::THealthReport m_report;

    QComboBox *m_periodBox = nullptr;
    QDateTimeEdit *m_fromEdit = nullptr;
    QDateTimeEdit *m_toEdit = nullptr;
    QComboBox *m_verdictBox = nullptr;
    QComboBox *m_zoneBox = nullptr;
    QComboBox *m_typeBox = nullptr;
    QToolButton *m_exportButton = nullptr;
    QLabel *m_summary = nullptr;
    QTableView *m_table = nullptr;
    THealthTableModel *m_model = nullptr;
    THealthFilterModel *m_filter = nullptr;
    THealthSettingsForm *m_settingsForm = nullptr;
};

} // namespace sardon::sensorlog
