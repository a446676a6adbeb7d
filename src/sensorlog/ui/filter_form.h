#pragma once
// The filter and sort dialog "Фильтры и сортировка" of the remote source:
// hiding deleted sensors, showing only checked device types, and the order
// of the sensor list. Edits a copy of the settings; the window applies it.

#include "sensorlog/core/sensorlog_settings.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace sardon::sensorlog {

class TConfigLists;

class TFilterForm : public QDialog
{
    Q_OBJECT
public:
    explicit TFilterForm(QWidget *parent = nullptr);

    void setup(const TSensorlogSettings &settings, const TConfigLists &lists);
    TSensorlogSettings result() const { return m_edited; }

    QPushButton *acceptButton() const { return m_accept; }
    QCheckBox *hideDeletedCheck() const { return m_hideDeleted; }
    QCheckBox *typeFilterCheck() const { return m_typeFilter; }
    QTreeWidget *typeTree() const { return m_tree; }
    QTreeWidgetItem *otherTypesItem() const { return m_others; }
    QRadioButton *byDeviceRadio() const { return m_byDevice; }
    QRadioButton *byZoneRadio() const { return m_byZone; }

private:
    void onChanged();
    void readControls();
    bool isListed(int typeCode) const;

    TSensorlogSettings m_original;
    TSensorlogSettings m_edited;
    std::vector<int> m_listedTypes;   // type codes with an entry of their own
    bool m_othersShownAtSetup = true;
    bool m_showing = false;

    QTabWidget *m_pages = nullptr;
    QPushButton *m_accept = nullptr;
    QCheckBox *m_hideDeleted = nullptr;
    QCheckBox *m_typeFilter = nullptr;
    QTreeWidget *m_tree = nullptr;
    QTreeWidgetItem *m_all = nullptr;
    QTreeWidgetItem *m_others = nullptr;
    QRadioButton *m_byDevice = nullptr;
    QRadioButton *m_byZone = nullptr;
};

} // namespace sardon::sensorlog
