// A saved configuration from outside held against a device's tree: decoding,
// comparing from the device, a group and a parameter must never crash, hang
// or grow without bound; refusals are sardon::Error.

#include "common/core/error.h"
#include "common/xml/USimpleXMLParser.h"
#include "devtune/core/apply_values.h"
#include "devtune/core/device_description.h"
#include "devtune/export/config_compare.h"
#include "devtune/export/config_xml.h"
#include "export_fixture.h"

#include <cstdint>
#include <string>

using namespace sardon::devtune;

namespace {

struct Device
{
    Device()
    {
        node = tree.AddDevice(std::make_unique<TDevice>(1, 250, "СК-20"), icons::kOtherDevice);
        sardon::TSimpleXMLParser xml;
        xml.Parse(sardon::devtune::testing::ExportDescriptionAnswer());
        LoadDescription(*node, xml);
        xml.Parse(sardon::devtune::testing::ExportValuesResult());
        ApplyValues(*node, xml, xml.Root());
    }
    TDevTree tree;
    TDevNode *node = nullptr;
};

void compare(const TDevNode &node, const std::string &text)
{
    try {
        const exporting::TComparison c = exporting::CompareWithSaved(node, text);
        (void)exporting::ComparisonText(c);
    } catch (const sardon::Error &) {
        // a refused file is a normal outcome
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Device device;
    const std::string text =
        exporting::DecodeSavedText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    compare(*device.node, text);
    const TDevNode &loops = *device.node->Item(1);
    compare(*loops.Item(1), text);
    compare(*loops.Item(1)->Item(0), text);
    return 0;
}

extern "C" std::size_t SardonFuzzSeedCount()
{
    return 1;
}

extern "C" std::string SardonFuzzSeed(std::size_t)
{
    static Device device;
    std::string text;
    const auto lines = exporting::FormatConfiguration(*exporting::ConfigurationXML(device.node));
    for (const std::string &line : *lines)
        text += line + "\n";
    return text;
}
