#pragma once
// The settings dialog "Настройка": five pages edit a copy of the settings;
// "Принять" is enabled while the copy differs from the settings in force
// and nothing typed is wrong. The window applies the result.

#include "sensorlog/core/sensorlog_settings.h"

#include <QDialog>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace sardon::sensorlog {

class TSettingsForm : public QDialog
{
    Q_OBJECT
public:
    // The pages, in the order of the buttons and menu items that open them.
    enum Page { SourcePage = 0, ViewPage, PeriodPage, GraphPage, ExportPage };

    explicit TSettingsForm(QWidget *parent = nullptr);

    // Shows the settings in force on a page; now is the moment periods are checked against.
    void setup(const TSensorlogSettings &settings, int page, double now);
    TSensorlogSettings result() const { return m_edited; }
    QString errorText() const;

    // How a colour is chosen (tests give their own); a colour dialog otherwise.
    void setColourChooser(std::function<std::optional<TRgb>(TRgb, const QString &)> chooser);

    QTabWidget *pages() const { return m_pages; }
    QPushButton *acceptButton() const { return m_accept; }
    QLabel *errorLabel() const { return m_error; }
    QLineEdit *portEdit() const { return m_port; }
    QLineEdit *fileEdit() const { return m_file; }
    QLineEdit *addressEdit() const { return m_address; }
    QRadioButton *fileRadio() const { return m_fileRadio; }
    QRadioButton *remoteRadio() const { return m_remoteRadio; }
    QComboBox *periodCombo() const { return m_period; }
    QLineEdit *beginEdit() const { return m_begin; }
    QLineEdit *endEdit() const { return m_end; }
    QCheckBox *histogramCheck() const { return m_histogram; }
    QListWidget *colourList() const { return m_colours; }
    QPushButton *colourButton() const { return m_colourButton; }

private:
    QWidget *buildSourcePage();
    QWidget *buildViewPage();
    QWidget *buildPeriodPage();
    QWidget *buildGraphPage();
    QWidget *buildExportPage();
    QPushButton *colourSwatch(TRgb TSensorlogSettings::*colour, const QString &caption);
    void showSettings();
    void showColours();
    void readControls();
    void onChanged();
    void browseFile();
    void chooseEntryColour();
    void watch(QObject *control);

    TSensorlogSettings m_original;
    TSensorlogSettings m_edited;
    double m_now = 0;
    QString m_shownBegin;   // the period bounds as first shown
    QString m_shownEnd;
    double m_shownBeginValue = 0;
    double m_shownEndValue = 0;
    bool m_showing = false;
    std::function<std::optional<TRgb>(TRgb, const QString &)> m_chooseColour;

    QTabWidget *m_pages = nullptr;
    QPushButton *m_accept = nullptr;
    QLabel *m_error = nullptr;
    // Source
    QRadioButton *m_fileRadio = nullptr;
    QRadioButton *m_remoteRadio = nullptr;
    QRadioButton *m_comRadio = nullptr;
    QLineEdit *m_file = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_port = nullptr;
    QCheckBox *m_sync = nullptr;
    QCheckBox *m_update = nullptr;
    QSpinBox *m_updateSeconds = nullptr;
    // View
    QSpinBox *m_graphFont = nullptr;
    QSpinBox *m_listFont = nullptr;
    QCheckBox *m_listBold = nullptr;
    QListWidget *m_colours = nullptr;
    QPushButton *m_colourButton = nullptr;
    QCheckBox *m_hScroll = nullptr;
    QCheckBox *m_vScroll = nullptr;
    QRadioButton *m_gridAuto = nullptr;
    QRadioButton *m_gridManual = nullptr;
    QRadioButton *m_gridNone = nullptr;
    QSpinBox *m_gridStep = nullptr;
    // Period
    QComboBox *m_period = nullptr;
    QWidget *m_bounds = nullptr;
    QLineEdit *m_begin = nullptr;
    QLineEdit *m_end = nullptr;
    // Graph type
    QRadioButton *m_minMax = nullptr;
    QRadioButton *m_averaged = nullptr;
    QCheckBox *m_scaleY = nullptr;
    QCheckBox *m_histogram = nullptr;
    QSpinBox *m_histogramWidth = nullptr;
    QCheckBox *m_convert = nullptr;
    std::vector<std::pair<QPushButton *, TRgb TSensorlogSettings::*>> m_swatches;
    // Export
    std::array<QRadioButton *, 4> m_export{};
};

} // namespace sardon::sensorlog
