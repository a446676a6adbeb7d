#pragma once
// An item model over one of the session's device trees (the configuration
// tree or the key tree): it presents the TDevTree itself, told of each
// change by the tree's listener, so that a view shows the nodes without
// copying them. One column; a row's text is its node's, its icon the image
// index under ImageIndexRole (the window maps indexes to pictures).
//
// The root "АРМR7700" is a row only while a device list is shown: it comes
// with the first device or an empty list, and goes when the list is emptied,
// as the operator saw it before any list was asked for.

#include "devtune/core/device_tree.h"

#include <QAbstractItemModel>

namespace sardon::devtune {

class TDevTreeModel : public QAbstractItemModel, private TDevTreeListener
{
    Q_OBJECT

public:
    enum Role {
        ImageIndexRole = Qt::UserRole,   // int; -1 for none
        NodeKeyRole,                     // TDevNode::Key()
        DeviceAddressRole,               // the address on a device row
        // Writable on a group row: opening and closing it changes its icon.
        ExpandedRole,
    };

    // The tree must outlive the model.
    explicit TDevTreeModel(TDevTree &tree, QObject *parent = nullptr);
    ~TDevTreeModel() override;

    // The root row comes (an empty list shown) or goes (the list emptied).
    void showRoot();
    void hideRoot();
    bool rootShown() const { return m_rootShown; }

    // The node of a row, and the row of a node (invalid while not shown).
    TDevNode *node(const QModelIndex &index) const;
    QModelIndex indexOf(const TDevNode *node) const;
    // The row of device `address`, invalid when there is none.
    QModelIndex deviceIndex(int address) const;
    // The device a row belongs to (its own or the one above it).
    TDevice *device(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void childrenAboutToBeInserted(const TDevNode &parent, int first, int last) override;
    void childrenInserted(const TDevNode &parent, int first, int last) override;
    void childrenAboutToBeRemoved(const TDevNode &parent, int first, int last) override;
    void childrenRemoved(const TDevNode &parent, int first, int last) override;
    void nodeChanged(const TDevNode &node) override;

    TDevTree &m_tree;
    bool m_rootShown = false;
    // The change announced to the views, so that its end matches it.
    bool m_inserting = false;
    bool m_removing = false;
};

} // namespace sardon::devtune
