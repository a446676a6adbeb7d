#pragma once
// Kind codes of the object tree's nodes, worked out from a node's level and the
// captions around it. The tree itself belongs to the main window; it only has to
// present its nodes through ITreeNode.

#include <QString>

namespace sardon::sitedoc {

class ITreeNode
{
public:
    virtual ~ITreeNode() = default;
    virtual QString caption() const = 0;
    virtual const ITreeNode *parent() const = 0;
    virtual int childCount() const = 0;
    virtual const ITreeNode *child(int index) const = 0;
    // Position among the parent's children.
    virtual int indexInParent() const = 0;

    int level() const;
};

namespace nodekind {
inline constexpr int kRoot = 100;
inline constexpr int kPlansBranch = 101;
inline constexpr int kConsoleZonesBranch = 102;
inline constexpr int kConsoleDevicesBranch = 103;
inline constexpr int kPlan = 200;
inline constexpr int kConsoleZone = 3;
inline constexpr int kConsoleDevice = 5;
inline constexpr int kPlanZone = 0;
inline constexpr int kPlanOutsideLoop = 404;
inline constexpr int kConsoleZoneLoop = 4;
inline constexpr int kConsoleDeviceLoop = 6;
inline constexpr int kLinkList = 7;
inline constexpr int kDeviceList = 8;
inline constexpr int kDeviceKeys = 600;
inline constexpr int kPlanZoneLoop = 1;
inline constexpr int kPlanDevice = 2;
inline constexpr int kLink = 10;
inline constexpr int kKeyHolder = 601;
inline constexpr int kReader = 501;
inline constexpr int kDeviceLoop = 502;
inline constexpr int kUnknown = -1;
} // namespace nodekind

// A level-2 node under a branch with an empty caption has no kind (-1).
int NodeKind(const ITreeNode &node);
const ITreeNode *FindChildByCaption(const ITreeNode &node, const QString &text);

// Caption up to the first ":" or "[" (caption head) and up to the first ":" (reader head).
QString captionHead(const QString &caption);
QString readerHead(const QString &caption);

} // namespace sardon::sitedoc
