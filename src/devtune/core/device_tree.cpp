/*
 * Keeps the configuration tree as nodes that own their children and their data objects, with the
 * tree giving each attached node a key and a lookup from key to node. Every structural change goes
 * through Insert, Remove, AdoptChildren or DeleteChildren. Each one calls the tree's listener
 * before and after the change, and registers or unregisters the affected subtree in the key map.
 * Each node also keeps a lazily built map from child kind and name to child. Any change that could
 * alter which child a name finds drops that map, and the next Find call rebuilds it.
 */
#include "devtune/core/device_tree.h"

#include <algorithm>
#include <stdexcept>

namespace sardon::devtune {

namespace {

// Child index keys: a kind letter keeps parameters, groups and numbered
// groups of the same name apart.
std::string kindKey(char kind, std::string_view name)
{
    std::string key;
    key.reserve(name.size() + 1);
    key += kind;
    key += name;
    return key;
}

std::string paramKey(std::string_view name)
{
    return kindKey('P', name);
}

std::string groupKey(std::string_view name)
{
    return kindKey('G', name);
}

std::string numberedKey(std::string_view name, int number)
{
    std::string key = kindKey('N', name);
    // The NUL separator keeps name and number apart: name "A1" with number 2 gives "NA1", NUL,
    // "2", while name "A" with number 12 gives "NA", NUL, "12", so the two keys never collide.
    key += '\0';
    key += std::to_string(number);
    return key;
}

} // namespace

TDevNode::TDevNode(std::string text, int imageIndex, std::unique_ptr<TDeviceObject> object)
    : FText(std::move(text)), FImageIndex(imageIndex), FObject(std::move(object))
{
}

// FDeviceRef reads FDevice.get(), which works because FDevice is declared before FDeviceRef and so
// is already initialised here.
TDevNode::TDevNode(std::string text, int imageIndex, std::unique_ptr<TDevice> device)
    : FText(std::move(text)), FImageIndex(imageIndex), FDevice(std::move(device)), FDeviceRef(FDevice.get())
{
}

// FDevice stays empty: this node does not own the device, and Device() returns the shared one
// through FDeviceRef.
TDevNode::TDevNode(std::string text, int imageIndex, TDevice &sharedDevice)
    : FText(std::move(text)), FImageIndex(imageIndex), FDeviceRef(&sharedDevice)
{
}

TDevNode::~TDevNode()
{
    // Removes this node and every descendant from the tree's key map before the children are
    // destroyed; for a detached node it returns at once.
    unregisterSubtree();
}

TDevTreeListener *TDevNode::listener() const
{
    // Nodes outside a tree report nothing, so building a subtree before attaching it makes no
    // listener calls.
    return FTree ? FTree->FListener : nullptr;
}

void TDevNode::changed()
{
    if (TDevTreeListener *l = listener())
        l->nodeChanged(*this);
}

void TDevNode::SetText(std::string text)
{
    // An unchanged value neither assigns nor notifies, so views are not refreshed needlessly.
    if (text == FText)
        return;
    FText = std::move(text);
    changed();
}

void TDevNode::SetImageIndex(int index)
{
    if (index == FImageIndex)
        return;
    FImageIndex = index;
    changed();
}

void TDevNode::SetExpanded(bool expanded)
{
    if (expanded == FExpanded)
        return;
    FExpanded = expanded;
    changed();
}

int TDevNode::IndexOf(const TDevNode *child) const
{
    for (int i = 0; i < Count(); ++i) {
        if (FChildren[i].get() == child)
            return i;
    }
    return -1;
}

TDevNode *TDevNode::Append(std::unique_ptr<TDevNode> child)
{
    return Insert(Count(), std::move(child));
}

TDevNode *TDevNode::Insert(int index, std::unique_ptr<TDevNode> child)
{
    // index may equal Count(), which appends; anything above throws before the listener hears
    // anything.
    if (index < 0 || index > Count())
        throw std::out_of_range("TDevNode::Insert: index out of range");
    TDevNode *raw = child.get();
    // Measured before the insert, since Count() grows by one afterwards.
    const bool atEnd = index == Count();
    TDevTreeListener *l = listener();
    if (l)
        l->childrenAboutToBeInserted(*this, index, index);
    FChildren.insert(FChildren.begin() + index, std::move(child));
    raw->attach(this);
    // Appending keeps the index valid because emplace leaves an existing key alone: if a child
    // "P"+name is already indexed, a later child with the same name is ignored and the first still
    // wins. An insert earlier in the list drops the index, and the next Find rebuilds it.
    if (FIndex && atEnd)
        indexChild(raw);
    else
        FIndex.reset(); // an earlier position may change which child wins
    if (l)
        l->childrenInserted(*this, index, index);
    return raw;
}

void TDevNode::Remove(TDevNode *child)
{
    // Only direct children are removed; anything else is ignored with no listener calls.
    const int i = IndexOf(child);
    if (i < 0)
        return;
    // The removed child may be the one an index entry points to.
    FIndex.reset();
    TDevTreeListener *l = listener();
    if (l)
        l->childrenAboutToBeRemoved(*this, i, i);
    // Detach before destruction so that the subtree leaves the key map
    // while the tree is still whole.
    std::unique_ptr<TDevNode> owned = std::move(FChildren[i]);
    FChildren.erase(FChildren.begin() + i);
    // The node is unregistered here, but it is destroyed only when owned goes out of scope after
    // childrenRemoved. Its destructor's unregisterSubtree then finds FTree null and does nothing.
    owned->unregisterSubtree();
    if (l)
        l->childrenRemoved(*this, i, i);
}

void TDevNode::AdoptChildren(TDevNode &from)
{
    // Adopting from itself or from an empty node does nothing and makes no listener calls.
    if (&from == this || from.FChildren.empty())
        return;
    const int count = from.Count();
    TDevTreeListener *fromListener = from.listener();
    if (fromListener)
        fromListener->childrenAboutToBeRemoved(from, 0, count - 1);
    std::vector<std::unique_ptr<TDevNode>> moved;
    // The swap empties from in one step, and its index is dropped because every entry now points
    // at a moved child.
    moved.swap(from.FChildren);
    from.FIndex.reset();
    // Unregistering first gives the moved nodes fresh keys when they are attached below, even when
    // both nodes are in the same tree; old keys are never reused.
    for (auto &child : moved)
        child->unregisterSubtree();
    if (fromListener)
        fromListener->childrenRemoved(from, 0, count - 1);
    // The whole batch goes in at once: a view hears of it once.
    const int first = Count();
    TDevTreeListener *l = listener();
    if (l)
        l->childrenAboutToBeInserted(*this, first, first + count - 1);
    FIndex.reset();
    FChildren.reserve(FChildren.size() + moved.size());
    for (auto &child : moved) {
        TDevNode *raw = child.get();
        FChildren.push_back(std::move(child));
        // attach registers the child's subtree only if this node is in a tree.
        raw->attach(this);
    }
    if (l)
        l->childrenInserted(*this, first, first + count - 1);
}

void TDevNode::DeleteChildren()
{
    // The index is dropped even when there are no children.
    FIndex.reset();
    if (FChildren.empty())
        return;
    const int count = Count();
    TDevTreeListener *l = listener();
    if (l)
        l->childrenAboutToBeRemoved(*this, 0, count - 1);
    std::vector<std::unique_ptr<TDevNode>> children;
    children.swap(FChildren);
    for (auto &child : children)
        child->unregisterSubtree();
    if (l)
        l->childrenRemoved(*this, 0, count - 1);
}

void TDevNode::attach(TDevNode *parent)
{
    FParent = parent;
    // Under a detached parent, the subtree stays keyless until an ancestor is registered, because
    // registerSubtree recurses through all of it.
    if (parent->FTree)
        registerSubtree(parent->FTree);
}

void TDevNode::registerSubtree(TDevTree *tree)
{
    FTree = tree;
    // Keys come from a counter that only grows, assigned parent first and then children in order,
    // so a removed node's key is never handed out again.
    FKey = tree->FNextKey++;
    tree->FByKey.emplace(FKey, this);
    for (auto &child : FChildren)
        child->registerSubtree(tree);
}

void TDevNode::unregisterSubtree()
{
    // A detached node has detached descendants as well, since registration always covers whole
    // subtrees.
    if (!FTree)
        return;
    FTree->FByKey.erase(FKey);
    FTree = nullptr;
    FKey = 0;
    for (auto &child : FChildren)
        child->unregisterSubtree();
}

TDevNode *TDevNode::DeviceNode()
{
    TDevNode *node = this;
    // The root carries no device, so a node outside any device subtree walks past the root to
    // nullptr.
    while (node && !node->FDeviceRef)
        node = node->FParent;
    return node;
}

const TDevNode *TDevNode::DeviceNode() const
{
    return const_cast<TDevNode *>(this)->DeviceNode();
}

void TDevNode::indexChild(TDevNode *child) const
{
    // Device nodes and the placeholder children carry no object and are never indexed.
    const TDeviceObject *object = child->FObject.get();
    if (!object)
        return;
    // Each kind gets its own key prefix, and the first cast that matches decides which key the
    // child is indexed under.
    if (dynamic_cast<const TParam *>(object))
        FIndex->emplace(paramKey(object->Name()), child);
    else if (auto numbered = dynamic_cast<const TNumberParam *>(object))
        FIndex->emplace(numberedKey(object->Name(), numbered->Number()), child);
    else if (dynamic_cast<const TGrupParams *>(object))
        FIndex->emplace(groupKey(object->Name()), child);
}

const std::unordered_map<std::string, TDevNode *> &TDevNode::index() const
{
    // The map is built on first lookup, and FIndex is mutable so const Find methods can build it.
    if (!FIndex) {
        FIndex = std::make_unique<std::unordered_map<std::string, TDevNode *>>();
        FIndex->reserve(FChildren.size());
        for (const auto &child : FChildren)
            indexChild(child.get());
    }
    return *FIndex;
}

TDevNode *TDevNode::FindParamNode(std::string_view name) const
{
    const auto &map = index();
    const auto it = map.find(paramKey(name));
    return it == map.end() ? nullptr : it->second;
}

TParam *TDevNode::FindParam(std::string_view name) const
{
    const TDevNode *node = FindParamNode(name);
    return node ? node->Param() : nullptr;
}

TDevNode *TDevNode::FindGroup(std::string_view name) const
{
    const auto &map = index();
    const auto it = map.find(groupKey(name));
    return it == map.end() ? nullptr : it->second;
}

TDevNode *TDevNode::FindNumbered(std::string_view name, int number) const
{
    const auto &map = index();
    const auto it = map.find(numberedKey(name, number));
    return it == map.end() ? nullptr : it->second;
}

TDevTree::TDevTree()
    : FRoot(std::make_unique<TDevNode>("АРМR7700", icons::kRoot))
{
    // The root takes key 1, since FNextKey starts at 1.
    FRoot->registerSubtree(this);
}

TDevNode *TDevTree::appendDevice(std::unique_ptr<TDevNode> node)
{
    // The placeholder has empty text, image index -1 and no object.
    node->Append(std::make_unique<TDevNode>(std::string(), -1));
    return FRoot->Append(std::move(node));
}

TDevNode *TDevTree::AddDevice(std::unique_ptr<TDevice> device, int imageIndex)
{
    std::string text = DeviceNodeText(*device);
    return appendDevice(std::make_unique<TDevNode>(std::move(text), imageIndex, std::move(device)));
}

TDevNode *TDevTree::AddSharedDevice(TDevice &device, int imageIndex)
{
    return appendDevice(std::make_unique<TDevNode>(DeviceNodeText(device), imageIndex, device));
}

TDevNode *TDevTree::FindDevice(int address) const
{
    // Only the root's direct children are scanned, and the first with a matching address is
    // returned.
    for (const auto &child : FRoot->Children()) {
        if (child->Device() && child->Device()->Address == address)
            return child.get();
    }
    return nullptr;
}

TDevNode *TDevTree::FindByKey(int key) const
{
    const auto it = FByKey.find(key);
    return it == FByKey.end() ? nullptr : it->second;
}

void TDevTree::Clear()
{
    // Only the root's children go; the root itself stays registered with its key.
    FRoot->DeleteChildren();
}

std::string ShownName(std::string_view name)
{
    std::string shown(name);
    // Every underscore becomes a space; nothing else changes.
    std::replace(shown.begin(), shown.end(), '_', ' ');
    return shown;
}

std::string NodePath(const TDevNode &node, bool belowDevice)
{
    std::vector<const TDevNode *> chain;
    // The loop stops before the root, whose parent is null. For root > "D" (device) > "G" > "P",
    // the result is "D.G.P", or "G.P" with belowDevice.
    for (const TDevNode *n = &node; n && n->Parent(); n = n->Parent()) {
        if (belowDevice && n->Device())
            break;
        chain.push_back(n);
    }
    std::string path;
    // The chain was collected from the node upward, so it is walked backwards to join the parts
    // top-down.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty())
            path += '.';
        path += (*it)->Text();
    }
    return path;
}

} // namespace sardon::devtune
