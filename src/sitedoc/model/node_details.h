#pragma once
// What a node of the object tree stands for in the model, the property rows
// the window shows for it, and how the plan view shows it: which plan, which
// object selected, in which colours.

#include "sitedoc/model/object_tree.h"
#include "sitedoc/model/plan_colors.h"

#include <QString>

#include <utility>
#include <vector>

namespace sardon::sitedoc {

struct NodeTarget
{
    int kind = nodekind::kUnknown;
    int plan = -1;          // plan index for nodes under A)
    int zone = -1;          // zone index on the plan, or console zone index
    int loop = -1;          // loop index in its zone, outside-loop position, or console loop index
    int device = -1;        // device index on the plan, or console device list position
    int reader = -1;        // 0-based reader slot
    int link = -1;          // link index on the plan
};

NodeTarget ResolveNode(const TObjectNode &node, const PlanModel &model);

using PropertyRows = std::vector<std::pair<QString, QString>>;
PropertyRows NodeProperties(const NodeTarget &target, const PlanModel &model);

// How the plan view is to show a node.
struct PlanShow
{
    enum Object { None, Zone, Loop, Device, Link };
    int plan = -1;          // -1: no plan
    Object object = None;
    int index = -1;         // the object's index in the view's list (a ShlRec index for loops)
    TColor normal = 0;
    TColor hover = 0;
};

PlanShow PlanShowFor(const NodeTarget &target, const PlanModel &model);

// The placement of a loop on its plan and the colours it is selected in: its
// own placement when it has marks, else the same loop in the plan's other list
// when that one has marks; index -1 when neither has.
PlanShow LoopSelection(const TMapRec &plan, int planIndex, int zone, int loop, int outsidePosition);

// The tree node of an object hit on the plan, under the plan's node.
const TObjectNode *NodeForZoneHit(const TObjectNode &planNode, const TMapRec &plan, int zone);
const TObjectNode *NodeForLoopHit(const TObjectNode &planNode, const TMapRec &plan, int loopPlace);
// A device placement hit: the device, or the reader of a device, placed there.
const TObjectNode *NodeForDeviceHit(const TObjectNode &planNode, const TMapRec &plan, int placement);
const TObjectNode *NodeForLinkHit(const TObjectNode &planNode, int link);

} // namespace sardon::sitedoc
