#pragma once
// TObjectTreeModel: the object tree of the main window as an item model. It
// shows a tree it does not own (the session's) and learns of changes from
// two calls: beginTreeChange() before the tree is rebuilt, replaced or
// dropped, endTreeChange(root) once the new one stands. Between the two the
// model shows nothing, so a view never reaches a node that is gone.
//
// Rows carry the caption (display role), the node's kind and its device type
// (for the icon); the window draws the icons, the model stays free of widgets.

#include <QAbstractItemModel>

namespace sardon::sitedoc {

class TObjectNode;
class TSitedocSession;

class TObjectTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Role {
        NodeKindRole = Qt::UserRole + 1,   // int, nodekind::…
        DeviceTypeRole,                    // QString, empty unless a console device
    };

    explicit TObjectTreeModel(QObject *parent = nullptr);

    // Shows the session's tree and follows its changes from now on.
    void follow(const TSitedocSession &session);

    void beginTreeChange();
    void endTreeChange(const TObjectNode *root);
    const TObjectNode *root() const { return m_root; }

    // The node behind an index of this model; nullptr for an invalid one.
    const TObjectNode *nodeAt(const QModelIndex &index) const;
    // The index of a node of the shown tree; invalid for a node of another
    // tree (or none). Costs the node's depth, not the tree's size.
    QModelIndex indexOf(const TObjectNode *node) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const TObjectNode *m_root = nullptr;
    bool m_changing = false;
};

} // namespace sardon::sitedoc
