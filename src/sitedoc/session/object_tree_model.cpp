/*
 * Exposes the session's object tree as a one-column Qt item model whose internal pointers are the
 * tree's own nodes. follow() ties the session's treeAboutToChange and treeChanged signals to
 * beginTreeChange and endTreeChange, which wrap each rebuild in a model reset and clear the root
 * between them. The invisible top has one row, the root node. Below it, row r of a node is
 * node(r), and parent() climbs through parentNode() and indexInParent().
 */
#include "sitedoc/session/object_tree_model.h"

#include "sitedoc/model/object_tree.h"
#include "sitedoc/session/sitedoc_session.h"

namespace sardon::sitedoc {

TObjectTreeModel::TObjectTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void TObjectTreeModel::follow(const TSitedocSession &session)
{
    connect(&session, &TSitedocSession::treeAboutToChange, this, &TObjectTreeModel::beginTreeChange);
    // The lambda keeps a reference to the session, so the session has to outlive this model's
    // connection.
    connect(&session, &TSitedocSession::treeChanged, this, [this, &session] { endTreeChange(session.tree()); });
    // Shows the session's current tree at once, through the same reset path that a later change
    // takes.
    beginTreeChange();
    endTreeChange(session.tree());
}

void TObjectTreeModel::beginTreeChange()
{
    // A second announcement before the end is ignored, so beginResetModel is never nested.
    if (m_changing)
        return;
    beginResetModel();
    m_changing = true;
    m_root = nullptr;
}

void TObjectTreeModel::endTreeChange(const TObjectNode *root)
{
    // A change announced late (or not at all) still ends as a reset.
    if (!m_changing)
        beginResetModel();
    m_root = root;
    m_changing = false;
    endResetModel();
}

const TObjectNode *TObjectTreeModel::nodeAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    // Every internal pointer was set by createIndex from a node of the shown tree, so the cast
    // back is to the same type.
    return static_cast<const TObjectNode *>(index.internalPointer());
}

QModelIndex TObjectTreeModel::indexOf(const TObjectNode *node) const
{
    if (!node || !m_root)
        return {};
    const TObjectNode *top = node;
    // Climbing to the top proves the node belongs to the shown tree and costs only its depth; a
    // node of an older, replaced tree gets an invalid index.
    while (top->parentNode())
        top = top->parentNode();
    if (top != m_root)
        return {};
    // The root sits at row 0 under the invisible top, matching index() and rowCount().
    return createIndex(node == m_root ? 0 : node->indexInParent(), 0, node);
}

QModelIndex TObjectTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0 || !m_root)
        return {};
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, m_root) : QModelIndex();
    const TObjectNode *owner = nodeAt(parent);
    const TObjectNode *child = owner ? owner->node(row) : nullptr;
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex TObjectTreeModel::parent(const QModelIndex &child) const
{
    const TObjectNode *node = nodeAt(child);
    const TObjectNode *owner = node ? node->parentNode() : nullptr;
    if (!owner)
        return {};
    return createIndex(owner == m_root ? 0 : owner->indexInParent(), 0, owner);
}

int TObjectTreeModel::rowCount(const QModelIndex &parent) const
{
    // A parent in a column other than 0 has no children, so views never ask for rows there.
    if (!m_root || parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return 1;
    const TObjectNode *node = nodeAt(parent);
    return node ? node->childCount() : 0;
}

int TObjectTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TObjectTreeModel::data(const QModelIndex &index, int role) const
{
    const TObjectNode *node = nodeAt(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole: return node->caption();
    case NodeKindRole: return NodeKind(*node);
    case DeviceTypeRole: return node->deviceType;
    default: return {};
    }
}

Qt::ItemFlags TObjectTreeModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace sardon::sitedoc
