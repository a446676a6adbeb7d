#pragma once
// "Настройка": the settings dialog with its four pages. It edits a copy of the
// settings; "Принять" hands the copy back and is enabled only while the copy
// differs from the settings it was opened with.

#include "devtune/session/devtune_settings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;

namespace sardon { class TDivisorSpinEdit; }

namespace sardon::devtune {

class TSettingsForm : public QDialog
{
    Q_OBJECT

public:
    enum Page { SourcePage, ViewPage, PrintPage, ReaderPage };

    explicit TSettingsForm(QWidget *parent = nullptr);

    // Shows the dialog on `page` filled from `current`; true when the
    // operator pressed "Принять", with the result in Edited().
    bool Execute(Page page, const sardon::devtune::DevtuneSettings &current);
    const sardon::devtune::DevtuneSettings &Edited() const { return m_edited; }

    // Exposed for tests.
    QPushButton *AcceptButton() const { return m_accept; }
    QTabWidget *Pages() const { return m_pages; }

private:
    void fill(const sardon::devtune::DevtuneSettings &s);
    void collect();
    void updateState();

    sardon::devtune::DevtuneSettings m_current;
    sardon::devtune::DevtuneSettings m_edited;
    bool m_filling = false;

    QTabWidget *m_pages;
    QCheckBox *m_connectAtStart;
    QCheckBox *m_searchDevices;
    QCheckBox *m_readOnAllLevels;
    TDivisorSpinEdit *m_fontSize;
    QCheckBox *m_fontBold;
    QCheckBox *m_describeButtons;
    QCheckBox *m_gridOrientation;
    QCheckBox *m_yesAsPlus;
    QCheckBox *m_keepSameDevice;
    QCheckBox *m_printBold;
    TDivisorSpinEdit *m_printFontSize;
    TDivisorSpinEdit *m_printLineIndent;
    TDivisorSpinEdit *m_printLeftRight;
    TDivisorSpinEdit *m_printTopBottom;
    TDivisorSpinEdit *m_readerAddress;
    QComboBox *m_readerNumber;
    QPushButton *m_accept;
};

} // namespace sardon::devtune
