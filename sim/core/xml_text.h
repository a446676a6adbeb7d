#pragma once
// Small text helpers the stand-in shares between reading its fixture and
// writing its answers.

#include <string>
#include <string_view>

namespace sardon { class TSimpleXMLNavigator; }
namespace sardon { struct TXMLNode; }

namespace sardon::sim {

// The element serialised whole, attribute values exactly as written, so that
// a stored or echoed element reads like the one received.
std::string OuterXML(TSimpleXMLNavigator &parser, const TXMLNode *element);

// A name from a device description as the configurator's tree shows it:
// entities decoded, "_" shown as a space.
std::string ShownText(std::string_view rawName);

// Value of the element's first attribute with that name, exactly as written;
// empty when missing.
std::string AttributeOf(const TSimpleXMLNavigator &parser, const TXMLNode *element, std::string_view name);

// Whole decimal number in [min, max]; nothing else (no blanks, no sign but
// a leading "-").
bool ParseInt(std::string_view text, long long min, long long max, long long *value);

} // namespace sardon::sim
