#include "common/xml/UXMLFormatter.h"

#include "common/core/text_codec.h"

#include <cstddef>

namespace sardon {

namespace {

struct Line {
    std::string text;
    std::size_t depth = 0;
    std::size_t chars = 0;
    // For the opening line of an element with children: its closing line.
    std::size_t close = 0;
};

} // namespace

void TXMLFormatter::FormatLines(int indent, int maxWidth, bool escape, std::vector<std::string> &lines) const
{
    lines.clear();
    const TXMLNode *start = Current();
    if (!start)
        return;

    // One line per text run, empty element, opening and closing tag, in
    // document order; walked with an explicit stack so that depth costs heap,
    // not call stack.
    std::vector<Line> raw;
    std::vector<std::size_t> open; // raw index of each open element's opening line
    std::vector<std::uint32_t> openNodes;
    std::uint32_t n = static_cast<std::uint32_t>(start - m_nodes.data());
    for (;;) {
        while (n == TXMLNode::kNone && !openNodes.empty()) {
            const TXMLNode &parent = m_nodes[openNodes.back()];
            Line &closing = raw.emplace_back();
            closing.text.append("</").append(parent.text).append(">");
            closing.depth = openNodes.size() - 1;
            raw[open.back()].close = raw.size() - 1;
            open.pop_back();
            openNodes.pop_back();
            n = parent.next;
        }
        if (n == TXMLNode::kNone)
            break;
        const TXMLNode &node = m_nodes[n];
        Line &line = raw.emplace_back();
        line.depth = openNodes.size();
        if (node.kind == TXMLNode::Text) {
            if (escape)
                line.text = EscapeXML(node.text);
            else
                line.text.assign(node.text);
            n = node.next;
            continue;
        }
        const bool hasChildren = node.firstChild != TXMLNode::kNone;
        appendOpenTag(line.text, node, escape, hasChildren);
        if (hasChildren) {
            open.push_back(raw.size() - 1);
            openNodes.push_back(n);
            n = node.firstChild;
        } else {
            n = node.next;
        }
    }

    // An opening line is joined with everything up to its closing line when
    // the whole is shorter than the width; since lines join only with deeper
    // ones and the closing line, that is the whole decision. Prefix sums of
    // the character counts make it constant time per element.
    std::vector<std::size_t> prefix(raw.size() + 1, 0);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        raw[i].chars = sardon::text::charCount(raw[i].text);
        prefix[i + 1] = prefix[i] + raw[i].chars;
    }
    const std::size_t width = maxWidth > 0 ? static_cast<std::size_t>(maxWidth) : 0;
    const std::size_t step = indent > 0 ? static_cast<std::size_t>(indent) : 0;

    for (std::size_t i = 0; i < raw.size();) {
        std::string out(raw[i].depth * step, ' ');
        const std::size_t close = raw[i].close;
        if (close > i && prefix[close + 1] - prefix[i] < width) {
            for (std::size_t j = i; j <= close; ++j)
                out.append(raw[j].text);
            i = close + 1;
        } else {
            out.append(raw[i].text);
            ++i;
        }
        lines.push_back(std::move(out));
    }
}

} // namespace sardon
