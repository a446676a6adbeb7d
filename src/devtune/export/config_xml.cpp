/*
 * Builds the XML text of a selected node's configuration and turns it into formatted lines.
 * childrenXML writes a node's subtree as nested group elements and parameter elements.
 * ConfigurationXML takes either one parameter or a node's children and wraps the result in each
 * group-like ancestor up to the device node. It then wraps that in the device element and the
 * outer configuration element. FormatConfiguration parses that text again and puts the XML
 * declaration before the formatted lines, so text that does not parse yields nothing.
 */
#include "devtune/export/config_xml.h"

#include "common/xml/UXMLFormatter.h"
#include "devtune/core/device.h"

namespace sardon::devtune::exporting {

namespace {

std::string paramXML(const TParam &param)
{
    // The value goes through ExportValue, so an unread parameter is written with the value "?".
    return "<Параметр название=\"" + param.Name() + "\" значение=\"" + ExportValue(param) + "\"/>";
}

std::string openTag(const TDevNode &group)
{
    // The element name is the group's object's name; a numbered group adds its number, e.g. number
    // 3 gives an opening tag ending in номер="3">.
    std::string tag = "<" + group.Object()->Name();
    if (const TNumberParam *numbered = group.Numbered())
        tag += " номер=\"" + std::to_string(numbered->Number()) + "\"";
    return tag + ">";
}

std::string closeTag(const TDevNode &group) { return "</" + group.Object()->Name() + ">"; }

// The children of a node in tree order, nested groups written out whole.
// Walked with an explicit stack: descriptions may nest deeply.
std::string childrenXML(const TDevNode &node)
{
    std::string out;
    // next is the index of the next child to visit in that frame's node; the bottom frame is the
    // node whose children are asked for.
    struct Frame { const TDevNode *node; int next; };
    std::vector<Frame> stack{{&node, 0}};
    while (!stack.empty()) {
        Frame &top = stack.back();
        // All children of this frame are done: close its element, except for the bottom frame,
        // whose own tags are written by the caller if at all.
        if (top.next >= top.node->Count()) {
            if (stack.size() > 1)
                out += closeTag(*top.node);
            stack.pop_back();
            continue;
        }
        // The index is advanced through top before any push_back, which may reallocate the vector
        // and leave the reference top dangling.
        const TDevNode *child = top.node->Item(top.next++);
        // Children that are neither parameters nor group-like are skipped and write nothing.
        if (const TParam *param = child->Param()) {
            out += paramXML(*param);
        } else if (child->IsGroupLike()) {
            out += openTag(*child);
            stack.push_back({child, 0});
        }
    }
    return out;
}

} // namespace

std::string ExportValue(const TParam &param)
{
    return param.Known() ? param.GetText() : std::string("?");
}

std::optional<std::string> ConfigurationXML(const TDevNode *selected)
{
    // The root has no parent, so the root, like a null node, exports nothing.
    if (!selected || !selected->Parent())
        return std::nullopt;
    const TDevNode *deviceNode = selected->DeviceNode();
    if (!deviceNode)
        return std::nullopt;

    std::string content;
    // A selected parameter is its own content and wrapping starts at its parent; a selected group
    // has its children as content and is then wrapped in its own tags first.
    const TDevNode *wrapFrom = selected;
    if (const TParam *param = selected->Param()) {
        content = paramXML(*param);
        wrapFrom = selected->Parent();
    } else {
        content = childrenXML(*selected);
    }
    // Each step up puts the content inside the next enclosing group, so the outermost group ends
    // up outermost; the device node is not wrapped here but written as the device element below.
    for (const TDevNode *n = wrapFrom; n && n != deviceNode; n = n->Parent()) {
        if (n->IsGroupLike())
            content = openTag(*n) + content + closeTag(*n);
    }
    const TDevice &device = *deviceNode->Device();
    std::string open = "<Прибор адрес=\"" + std::to_string(device.Address) + "\" тип=\"" + device.TypeName + "\"";
    // A version of 0 leaves the version attribute out.
    if (device.Version != 0)
        open += " версия=\"" + VersionText(device.Version) + "\"";
    open += ">";
    return "<Конфигурация>" + open + content + "</Прибор></Конфигурация>";
}

std::optional<std::vector<std::string>> FormatConfiguration(const std::string &xml)
{
    TXMLFormatter formatter;
    if (!formatter.Parse(xml))
        return std::nullopt;
    std::vector<std::string> lines;
    formatter.FormatLines(2, 80, true, lines);
    // The declaration goes ahead of all the formatted lines.
    lines.insert(lines.begin(), kXmlDeclaration);
    return lines;
}

} // namespace sardon::devtune::exporting
