/*
 * Presents a TDevTree to views as a one-column tree model whose indexes carry their TDevNode in
 * the internal pointer. The model makes itself the tree's listener on construction and removes
 * itself on destruction. Each listener call becomes the matching begin and end row calls or a
 * dataChanged. The one top-level row is the tree's root, present only while m_rootShown is set;
 * while it is hidden every index is invalid and insertions and removals are not announced.
 */
#include "devtune/session/dev_tree_model.h"

namespace sardon::devtune {

TDevTreeModel::TDevTreeModel(TDevTree &tree, QObject *parent)
    : QAbstractItemModel(parent), m_tree(tree)
{
    // From here on every change to the tree reaches this model; the destructor clears the listener
    // so the tree does not call a destroyed model.
    m_tree.setListener(this);
}

TDevTreeModel::~TDevTreeModel()
{
    m_tree.setListener(nullptr);
}

void TDevTreeModel::showRoot()
{
    if (m_rootShown)
        return;
    // Row 0 under the invisible parent is the root; announcing it brings the whole tree below it
    // into the views at once.
    beginInsertRows({}, 0, 0);
    m_rootShown = true;
    endInsertRows();
}

void TDevTreeModel::hideRoot()
{
    if (!m_rootShown)
        return;
    beginRemoveRows({}, 0, 0);
    m_rootShown = false;
    endRemoveRows();
}

TDevNode *TDevTreeModel::node(const QModelIndex &index) const
{
    // Indexes of another model do not carry nodes of this tree, so they give null.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<TDevNode *>(index.internalPointer());
}

QModelIndex TDevTreeModel::indexOf(const TDevNode *node) const
{
    if (!node || !m_rootShown)
        return {};
    // The root has no parent to search and is always row 0.
    if (node == &m_tree.Root())
        return createIndex(0, 0, const_cast<TDevNode *>(node));
    const TDevNode *parent = node->Parent();
    if (!parent)
        return {};
    // The row is the node's position among its parent's children; a node not found there gives an
    // invalid index.
    const int row = parent->IndexOf(node);
    return row < 0 ? QModelIndex() : createIndex(row, 0, const_cast<TDevNode *>(node));
}

QModelIndex TDevTreeModel::deviceIndex(int address) const
{
    return indexOf(m_tree.FindDevice(address));
}

TDevice *TDevTreeModel::device(const QModelIndex &index) const
{
    TDevNode *n = node(index);
    // DeviceNode climbs from any row to its device's node; a node with none gives null.
    TDevNode *deviceNode = n ? n->DeviceNode() : nullptr;
    return deviceNode ? deviceNode->Device() : nullptr;
}

QModelIndex TDevTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 && m_rootShown ? createIndex(0, 0, &m_tree.Root()) : QModelIndex();
    const TDevNode *p = node(parent);
    if (!p || row >= p->Count())
        return {};
    return createIndex(row, 0, p->Item(row));
}

QModelIndex TDevTreeModel::parent(const QModelIndex &child) const
{
    const TDevNode *n = node(child);
    if (!n || !n->Parent())
        return {};
    // The parent's own row comes from indexOf, which searches the grandparent's children.
    return indexOf(n->Parent());
}

int TDevTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_rootShown ? 1 : 0;
    if (parent.column() != 0)
        return 0;
    const TDevNode *p = node(parent);
    return p ? p->Count() : 0;
}

int TDevTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TDevTreeModel::data(const QModelIndex &index, int role) const
{
    const TDevNode *n = node(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(n->Text());
    case ImageIndexRole:
        return n->ImageIndex();
    case NodeKeyRole:
        return n->Key();
    case DeviceAddressRole:
        // Only a node with a device and a parent gives an address; a node without a parent, such
        // as the root, never does.
        return n->Device() && n->Parent() ? QVariant(n->Device()->Address) : QVariant();
    case ExpandedRole:
        return n->Expanded();
    default:
        return {};
    }
}

bool TDevTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TDevNode *n = node(index);
    // Only ExpandedRole on a group-like row is writable; anything else is refused with false.
    if (!n || role != ExpandedRole || !n->IsGroupLike())
        return false;
    // The node tells the listener, which tells the views.
    const bool expanded = value.toBool();
    n->SetExpanded(expanded);
    // Opening sets the icon kGroupExpanded and closing sets kGroupCollapsed, so the icon always
    // follows the state.
    n->SetImageIndex(expanded ? icons::kGroupExpanded : icons::kGroupCollapsed);
    return true;
}

Qt::ItemFlags TDevTreeModel::flags(const QModelIndex &index) const
{
    if (!node(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// Below a hidden root nothing is a row: such changes are not announced.
void TDevTreeModel::childrenAboutToBeInserted(const TDevNode &parent, int first, int last)
{
    // The flag records whether a begin was issued, so childrenInserted ends exactly what was begun
    // even if the root row appears in between.
    m_inserting = m_rootShown;
    if (m_inserting)
        beginInsertRows(indexOf(&parent), first, last);
}

void TDevTreeModel::childrenInserted(const TDevNode &parent, int, int)
{
    if (m_inserting) {
        m_inserting = false;
        endInsertRows();
    } else if (&parent == &m_tree.Root()) {
        showRoot();   // the first device brings the root with it
    }
}

void TDevTreeModel::childrenAboutToBeRemoved(const TDevNode &parent, int first, int last)
{
    // As with insertion, a removal below a hidden root begins nothing, and the flag keeps
    // childrenRemoved from ending what was never begun.
    m_removing = m_rootShown;
    if (m_removing)
        beginRemoveRows(indexOf(&parent), first, last);
}

void TDevTreeModel::childrenRemoved(const TDevNode &, int, int)
{
    if (m_removing) {
        m_removing = false;
        endRemoveRows();
    }
}

void TDevTreeModel::nodeChanged(const TDevNode &node)
{
    // A node with no row (root hidden, or not among its parent's children) changes nothing
    // visible.
    const QModelIndex index = indexOf(&node);
    if (index.isValid())
        emit dataChanged(index, index);
}

} // namespace sardon::devtune
