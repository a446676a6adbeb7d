#pragma once
// A small scanner for the workstation's answers about zones, devices, loops and
// keys. It is deliberately simple (it is only used on these answers) and its
// rules are part of what sitedoc shows: element names match whole, a closing tag
// of another element stays in a content as "/name>", attribute values are taken
// undecoded between double quotes.

#include "sitedoc/model/plan_model.h"

#include <string>
#include <string_view>

namespace sardon::sitedoc {

struct FoundElement
{
    std::size_t start = 0;          // position of "<"
    std::string attributes;         // text after the name up to ">", empty when none
    std::size_t after = 0;          // position after the tag; 0 when nothing was found
    bool selfClosing = false;       // the tag ended with "/>"

    bool found() const { return after != 0; }
};

namespace TagScanner {

FoundElement findElement(std::string_view text, std::string_view name, std::size_t from = 0);
// The content of an element found at `element`, up to its closing tag.
std::string elementContent(std::string_view text, std::string_view name, const FoundElement &element);
// The value of attribute `name` in an attribute text; empty when not present.
std::string attributeValue(std::string_view attributes, std::string_view name);

} // namespace TagScanner

// Fill the workstation-reported part of the model from the answers.
void ParseConsoleZones(PlanModel &model, std::string_view answer);
void ParseConsoleDevices(PlanModel &model, std::string_view answer);
void AddConsoleEntry(PlanModel &model, std::string_view answer);
// These three leave the lists unchanged when the index is outside the list or
// the answer lacks its leading element.
void ParseZoneLoops(PlanModel &model, int zoneIndex, std::string_view answer);
void ParseDeviceLoops(PlanModel &model, int deviceIndex, std::string_view answer);
void ParseDeviceKeys(PlanModel &model, int deviceEntryIndex, std::string_view answer);

} // namespace sardon::sitedoc
