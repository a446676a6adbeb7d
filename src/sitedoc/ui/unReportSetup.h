#pragma once
// TfrmSetupReport: the palette dialog. Page "Планы" sets the six plan colours,
// page "Таблица" the seven report row colours and whether each is used.

#include "sitedoc/model/plan_colors.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QLabel;
class QPushButton;
class QScrollBar;
class QTabWidget;

namespace sardon::sitedoc {

class TfrmSetupReport : public QDialog
{
    Q_OBJECT

public:
    TfrmSetupReport(const PlanColors &planColors, const ReportRowColors &rowColors, const QString &symbolSheet,
                    QWidget *parent = nullptr);

    const PlanColors &planColors() const { return m_planColors; }
    const ReportRowColors &rowColors() const { return m_rowColors; }

    // --- for tests ---
    void SelectKind(int kind);
    void SetScrollColour(int r, int g, int b);
    void SelectRow(int row);
    QPushButton *AcceptButton() const { return m_accept; }
    QPushButton *HighlightButton() const { return m_highlight; }
    QString ColourLabelText() const;
    QTabWidget *Pages() const { return m_pages; }
    // The colour the highlight button asks for; tests replace the dialog.
    std::function<QColor(const QColor &initial)> chooseColour;

public Q_SLOTS:
    void btAcceptClick();
    void btHighlightClick();

private:
    void scrollChanged();
    void updateRowPage();
    QWidget *buildPlanPage(const QString &symbolSheet);
    QWidget *buildTablePage();
    bool eventFilter(QObject *watched, QEvent *event) override;

    PlanColors m_planColors;
    ReportRowColors m_rowColors;
    int m_kind = 0;
    int m_row = 0;
    QTabWidget *m_pages = nullptr;
    QButtonGroup *m_kinds = nullptr;
    QScrollBar *m_bars[3] = {};
    QLabel *m_values[3] = {};
    QLabel *m_colourLabel = nullptr;
    QWidget *m_preview = nullptr;
    QWidget *m_overview = nullptr;
    QPushButton *m_accept = nullptr;
    QLabel *m_rowSamples[ReportRowColors::kHighIndex + 1] = {};
    QLabel *m_rowTitle = nullptr;
    QPushButton *m_highlight = nullptr;
};

} // namespace sardon::sitedoc
