#pragma once
// The configuration tree without widgets: root "АРМR7700", one node per
// device, and below each device the groups and parameters of its format
// description. Nodes own their data objects. A listener set on the tree is
// told of every change a view shows (children coming and going, a node's
// text, icon or open state), before and after it, so that an item model can
// present the tree itself rather than a copy of it.

#include "devtune/core/device.h"
#include "devtune/core/device_params.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sardon::devtune {

// Indexes into the configurator's one image list.
namespace icons {
inline constexpr int kRoot = 20;
inline constexpr int kOtherDevice = 19;
inline constexpr int kConsole = 36;
inline constexpr int kNumber = 28; // byte, word and range parameters
inline constexpr int kSet = 29;
inline constexpr int kText = 30;
inline constexpr int kBit = 31;
inline constexpr int kKey = 35;
inline constexpr int kGroupCollapsed = 37;
inline constexpr int kGroupExpanded = 38;
} // namespace icons

class TDevTree;
class TDevNode;

// Told of the changes to a tree's attached nodes, in pairs around each
// structural change, while the nodes concerned still exist.
class TDevTreeListener
{
public:
    virtual ~TDevTreeListener() = default;
    virtual void childrenAboutToBeInserted(const TDevNode &parent, int first, int last) = 0;
    virtual void childrenInserted(const TDevNode &parent, int first, int last) = 0;
    virtual void childrenAboutToBeRemoved(const TDevNode &parent, int first, int last) = 0;
    virtual void childrenRemoved(const TDevNode &parent, int first, int last) = 0;
    // Text, icon or open state.
    virtual void nodeChanged(const TDevNode &node) = 0;
};

class TDevNode
{
public:
    TDevNode(std::string text, int imageIndex, std::unique_ptr<TDeviceObject> object = nullptr);
    TDevNode(std::string text, int imageIndex, std::unique_ptr<TDevice> device);
    // A device node that shows a device owned by another tree's node (the
    // key tree shows the configuration tree's devices).
    TDevNode(std::string text, int imageIndex, TDevice &sharedDevice);
    ~TDevNode();
    TDevNode(const TDevNode &) = delete;
    TDevNode &operator=(const TDevNode &) = delete;

    const std::string &Text() const { return FText; }
    void SetText(std::string text);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index);
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool expanded);

    // Identifies the node within its tree for as long as it is attached;
    // 0 while detached. Never reused by the same tree.
    int Key() const { return FKey; }

    TDevNode *Parent() const { return FParent; }
    int Count() const { return static_cast<int>(FChildren.size()); }
    TDevNode *Item(int index) const { return FChildren.at(index).get(); }
    const std::vector<std::unique_ptr<TDevNode>> &Children() const { return FChildren; }
    int IndexOf(const TDevNode *child) const;

    TDevNode *Append(std::unique_ptr<TDevNode> child);
    TDevNode *Insert(int index, std::unique_ptr<TDevNode> child);
    void Remove(TDevNode *child);
    // Moves all of from's children to the end of this node's, in order.
    void AdoptChildren(TDevNode &from);
    void DeleteChildren();

    // Data: a device node carries its TDevice, nodes below it a TDeviceObject.
    TDevice *Device() const { return FDeviceRef; }
    TDeviceObject *Object() const { return FObject.get(); }
    TParam *Param() const { return dynamic_cast<TParam *>(FObject.get()); }
    TGrupParams *Group() const { return dynamic_cast<TGrupParams *>(FObject.get()); }
    TNumberParam *Numbered() const { return dynamic_cast<TNumberParam *>(FObject.get()); }
    bool IsGroupLike() const { return Group() || Numbered(); }

    // The device node above (or this one), nullptr under the root.
    TDevNode *DeviceNode();
    const TDevNode *DeviceNode() const;

    // Direct-child lookups by description name; the first child wins, as a
    // scan in tree order would find it. Constant time after the first call.
    TParam *FindParam(std::string_view name) const;
    TDevNode *FindParamNode(std::string_view name) const;
    TDevNode *FindGroup(std::string_view name) const;
    TDevNode *FindNumbered(std::string_view name, int number) const;

private:
    friend class TDevTree;
    void attach(TDevNode *parent);
    void registerSubtree(TDevTree *tree);
    void unregisterSubtree();
    void indexChild(TDevNode *child) const;
    // The tree's listener while this node is attached, else nullptr.
    TDevTreeListener *listener() const;
    void changed();
    const std::unordered_map<std::string, TDevNode *> &index() const;

    std::string FText;
    int FImageIndex;
    bool FExpanded = false;
    int FKey = 0;
    TDevTree *FTree = nullptr;
    TDevNode *FParent = nullptr;
    std::unique_ptr<TDevice> FDevice;
    TDevice *FDeviceRef = nullptr; // FDevice's or a shared one
    std::unique_ptr<TDeviceObject> FObject;
    std::vector<std::unique_ptr<TDevNode>> FChildren;
    mutable std::unique_ptr<std::unordered_map<std::string, TDevNode *>> FIndex;
};

class TDevTree
{
public:
    TDevTree();
    TDevTree(const TDevTree &) = delete;
    TDevTree &operator=(const TDevTree &) = delete;

    // The root "АРМR7700".
    TDevNode &Root() { return *FRoot; }
    const TDevNode &Root() const { return *FRoot; }

    // Appends a device node with an empty placeholder child, so that it
    // shows as expandable until its description is loaded.
    TDevNode *AddDevice(std::unique_ptr<TDevice> device, int imageIndex);
    // The same for a device owned elsewhere, which must outlive the node.
    TDevNode *AddSharedDevice(TDevice &device, int imageIndex);
    TDevNode *FindDevice(int address) const;
    TDevNode *FindByKey(int key) const;
    void Clear();

    // One listener at a time; nullptr stops the calls. It must not outlive
    // its registration: the tree's own destruction tells it nothing.
    void setListener(TDevTreeListener *listener) { FListener = listener; }

private:
    friend class TDevNode;
    TDevTreeListener *FListener = nullptr;
    TDevNode *appendDevice(std::unique_ptr<TDevNode> node);
    // Declared before the root: nodes leave the map while they are destroyed.
    std::unordered_map<int, TDevNode *> FByKey;
    int FNextKey = 1;
    std::unique_ptr<TDevNode> FRoot;
};

// "Группа_1" -> "Группа 1": how the tree shows description names.
std::string ShownName(std::string_view name);

// Texts of the node and its ancestors below the root (or below the device
// with belowDevice), joined by ".".
std::string NodePath(const TDevNode &node, bool belowDevice = false);

} // namespace sardon::devtune
