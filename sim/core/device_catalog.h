#pragma once
// The installation's devices as the stand-in knows them: the device list,
// each device type's configuration format description, and every device's
// stored configuration values (format in docs/fixture.md).

#include <QString>

#include <climits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sardon { class TSimpleXMLNavigator; }
namespace sardon { struct TXMLNode; }

namespace sardon::sim {

// A value type of a format description ("Тип" element).
struct ValueType
{
    std::string name;
    std::string kind;                  // "текст", "диапазон", "допкод", "набор"
    long long divisor = 1;
    long long start = 0;
    long long end = INT_MAX;
    long long maxLength = 0;           // "текст": 0 = no limit
    std::vector<std::string> setTexts; // "набор", decoded
};

// One node of a device's configuration: a group, one instance of a
// numbered group, or a parameter with the value the device holds.
struct ConfigNode
{
    std::string name;   // element name, or the parameter's "название" as written
    int number = 0;     // instance of a numbered group (from 1); 0 otherwise
    bool isParam = false;
    std::string kind;   // parameter's "тип"
    std::string value;  // as the device reports it (bits "1"/"0"), as written
    std::vector<ConfigNode> children;

    // The node's text in the configurator's tree.
    std::string text() const;
    const ConfigNode *findChild(std::string_view name, int number) const;
    ConfigNode *findChild(std::string_view name, int number);
    const ConfigNode *findParam(std::string_view name) const;
    ConfigNode *findParam(std::string_view name);
};

struct DeviceModel
{
    std::string type;
    std::string description;  // the "Результат" content of the description answer
    std::vector<ValueType> types;
    ConfigNode defaults;      // root: the device's tree with default values
    std::size_t paramCount = 0;

    const ValueType *findType(std::string_view name) const;
    // The value as the device would store it, or nothing when it does not
    // fit the parameter (then *why says so).
    std::optional<std::string> accept(const ConfigNode &param, std::string_view value, std::string *why) const;
};

struct FixtureDevice
{
    int address = 0;
    std::string type;
    std::string version;
    bool silent = false;      // never answers device commands
    std::string error;        // non-empty: reading and writing answer with this error
    ConfigNode values;        // root of its configuration (empty without a model)
};

struct SimTiming
{
    int databaseLoadMs = 0;   // "не загружена": loading completes this long after the first query; 0 never
    int searchMs = 3000;      // device search
    int readMs = 2000;        // progressive reading
    int describeMs = 400;     // format description
    int writeMs = 300;        // writing one parameter
    int commandMs = 200;      // other device commands
};

struct DeviceCatalog
{
    // Limits against hostile fixtures: "количество" multiplies subtrees.
    static constexpr std::size_t kMaxNodesPerModel = 200000;
    static constexpr int kMaxDepth = 64;
    static constexpr long long kMaxCount = 10000;

    bool consoleShape = false;      // list devices under "Приборы/Пульт"
    std::string consoleAttributes;  // attributes written on "Пульт" as given
    std::vector<FixtureDevice> devices;
    std::map<std::string, DeviceModel, std::less<>> models;
    SimTiming timing;

    // Reads the "Приборы" and "Описания" sections and the timings of
    // "Сервер" from a parsed fixture (Current anywhere). Throws
    // sardon::Error naming a section that cannot be used.
    void read(TSimpleXMLNavigator &fixture);

    FixtureDevice *find(int address);
    const DeviceModel *modelOf(const FixtureDevice &device) const;
};

// Formats raw ÷ divisor as the configurator shows a range value: plain
// decimal, no trailing zeros.
std::string ScaledText(long long raw, long long divisor);
// Reads a decimal text, multiplies by divisor and truncates toward zero.
std::optional<long long> ParseScaled(std::string_view text, long long divisor);

} // namespace sardon::sim
