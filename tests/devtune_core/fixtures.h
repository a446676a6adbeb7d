#pragma once
// A small device description that has every kind of node: parameters of all
// kinds at the top and in groups, a repeated group with a nested group, key
// instances, a group of plain subgroups and a group of numbered subgroups
// with a single parameter each.

#include "common/xml/USimpleXMLParser.h"
#include "devtune/core/device_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace sardon::devtune::testing {

// The answer to "Запрос параметров конфигурации прибора" for device 5.
std::string SampleDescription();
// Wraps a "Результат" body into a description answer for address 5.
std::string DescriptionAnswer(std::string_view result);

// A tree with one device (address 5, "R7700-Ш", version 1.05) whose
// description is loaded from SampleDescription().
class DeviceFixture : public ::testing::Test
{
protected:
    void SetUp() override;

    // The node reached by texts separated by "/" from the device node;
    // fails the test when there is none.
    TDevNode &Node(std::string_view path);
    TParam &Param(std::string_view path);
    // Parses an answer or event text (the test fails when it does not parse).
    TSimpleXMLParser &Parsed(std::string_view text);

    TDevTree tree;
    TDevNode *device = nullptr;
    TSimpleXMLParser parser;
};

} // namespace sardon::devtune::testing
