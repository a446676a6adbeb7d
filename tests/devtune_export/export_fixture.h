#pragma once
// A device as the export tests need it: common parameters of every shown
// kind, a numbered group repeated three times, loaded from a description
// and, when asked, filled with values as a reading would.

#include "common/xml/USimpleXMLParser.h"
#include "devtune/core/device_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace sardon::devtune::testing {

// The description answer ExportFixture loads into device 1 ("СК-20", 2.50),
// and the "Результат" of a reading of all its values.
std::string ExportDescriptionAnswer();
std::string ExportValuesResult();

// Adds a device to `tree` and loads the description whose "Результат" body is `result`.
TDevNode *LoadDevice(TDevTree &tree, int address, const std::string &type, const std::string &result);

class ExportFixture : public ::testing::Test
{
protected:
    void SetUp() override;

    // Applies a reading's values: "Общие" and the three "Шлейф".
    void ReadValues();
    // The node reached by texts separated by "/" below the device.
    TDevNode &Node(std::string_view path);

    TDevTree tree;
    TDevNode *device = nullptr;
};

} // namespace sardon::devtune::testing
