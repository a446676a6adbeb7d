#pragma once
// Indented, human-readable text of a parsed XML tree (configuration exports).

#include "common/xml/USimpleXMLParser.h"

#include <string>
#include <vector>

namespace sardon {

class TXMLFormatter : public TSimpleXMLParser
{
public:
    // Replaces `lines` with the indented text of Current and of every sibling
    // that follows it: an element whose whole text is shorter than maxWidth
    // characters stands on one line, a longer one is opened on its own line
    // with its children below it, indent spaces deeper per level. Nothing is
    // written when there is no Current.
    void FormatLines(int indent, int maxWidth, bool escape, std::vector<std::string> &lines) const;
};

} // namespace sardon
