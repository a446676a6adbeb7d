#pragma once
// The object tree of the main window, built from the model: the root
// "Пульт R7700:" with the plans branch (A), the console's zones (B) and its
// devices with their loops and keys (C). Nodes carry their caption, the
// number the window keeps with them (a device's list position, a key index)
// and a device type for the icon; NodeKind reads their kinds.

#include "sitedoc/model/node_kind.h"
#include "sitedoc/model/plan_model.h"

#include <memory>
#include <vector>

namespace sardon::sitedoc {

class TObjectNode : public ITreeNode
{
public:
    TObjectNode(QString caption, int data = -1) : m_caption(std::move(caption)), m_data(data) {}

    QString caption() const override { return m_caption; }
    const ITreeNode *parent() const override { return m_parent; }
    int childCount() const override { return int(m_children.size()); }
    const ITreeNode *child(int index) const override { return node(index); }
    int indexInParent() const override { return m_index; }

    TObjectNode *node(int index) const;
    TObjectNode *parentNode() const { return m_parent; }
    TObjectNode *add(QString caption, int data = -1);
    void clear() { m_children.clear(); }

    // A console device's list position, a key holder's key index; -1 otherwise.
    int data() const { return m_data; }
    // The device type of a console device node (for its icon); empty otherwise.
    QString deviceType;

private:
    QString m_caption;
    int m_data;
    TObjectNode *m_parent = nullptr;
    int m_index = 0;
    std::vector<std::unique_ptr<TObjectNode>> m_children;
};

namespace tree {
inline const QString kRoot = QStringLiteral("Пульт R7700:");
inline const QString kPlansBranch = QStringLiteral("A) Логическая структура (компьютер):");
inline const QString kZonesBranch = QStringLiteral("B) Логическая структура (пульт):");
inline const QString kDevicesBranch = QStringLiteral("C) Физическая структура (пульт):");
inline const QString kLinkList = QStringLiteral("Перечень ссылок:");
inline const QString kDeviceList = QStringLiteral("Список приборов:");
inline const QString kDeviceKeys = QStringLiteral("Ключи прибора:");
} // namespace tree

// A root with its three empty branches.
std::unique_ptr<TObjectNode> MakeTreeRoot();
// The console part: zones under B) and devices under C) (when `linked`), then
// the key-holder nodes of devices with keys.
void BuildConsoleTree(TObjectNode &root, const PlanModel &model, bool linked);
// The plan part under A). Brings each plan device's reader slots to the
// number its type has (slots placed outside the plan's placements get -1).
void BuildPlanTree(TObjectNode &root, PlanModel &model);

// Captions of single nodes, shared with the reports.
QString ZoneCaption(const std::string &number, const std::string &name);
QString ConsoleLoopCaption(const TPultShleifs &loop);
QString PlanLoopCaption(const TMonShleifs &loop);
QString PlanDeviceCaption(const TMonRSDevices &device);
QString ReaderCaption(int number, int value);

} // namespace sardon::sitedoc
