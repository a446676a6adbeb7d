#pragma once
// The sensor dialog: the settings of one sensor (page "Датчик") and, for the
// ADC service, three trees of loops to pick several at once, in four modes:
// adding, editing, deleting and restoring deleted sensors by list.

#include "sensorlog/core/sensor_lists.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;

namespace sardon::sensorlog {

class TConfigLists;
class TSensorRecords;
struct TSensorRecord;

// One sensor command the dialog asks for (the state follows from the mode).
struct TSensorOrder
{
    std::uint8_t address = 0;
    std::uint8_t loop = 0;
    std::int32_t interval = 60;
    std::uint8_t threshold = 1;
};

class TSensorForm : public QDialog
{
    Q_OBJECT
public:
    enum Page { PageSensor = 0, PageByDevice = 1, PageByZone = 2, PageByType = 3 };

    explicit TSensorForm(QWidget *parent = nullptr);

    // Fills the dialog for a mode; selected is the grid's sensor (edit, delete).
    void setup(TSensorDialogMode mode, const TSensorRecords &store, const TConfigLists &lists,
               bool remoteSource, const TSensorRecord *selected);

    // What OK asks for: page 0 gives one order, a tree page one per checked
    // leaf in tree order with the interval and threshold of page 0.
    std::vector<TSensorOrder> orders() const;

    TSensorDialogMode mode() const { return m_mode; }
    QTabWidget *pages() const { return m_pages; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *closeButton() const { return m_close; }
    QTreeWidget *tree(Page page) const;
    QSpinBox *addressEdit() const { return m_address; }
    QSpinBox *loopEdit() const { return m_loop; }
    QSpinBox *intervalEdit() const { return m_interval; }
    QSpinBox *thresholdEdit() const { return m_threshold; }

private:
    void updateOk();
    void fillTree(QTreeWidget *tree, const TTreeNode &root);
    bool anyLeafChecked(const QTreeWidget *tree) const;

    TSensorDialogMode m_mode = TSensorDialogMode::Add;
    const TSensorRecords *m_store = nullptr;
    std::int32_t m_storedInterval = 0;
    std::uint8_t m_storedThreshold = 0;
    QTabWidget *m_pages = nullptr;
    QWidget *m_sensorPage = nullptr;
    QTreeWidget *m_trees[3] = {};
    QSpinBox *m_address = nullptr;
    QSpinBox *m_loop = nullptr;
    QSpinBox *m_interval = nullptr;
    QSpinBox *m_threshold = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace sardon::sensorlog
