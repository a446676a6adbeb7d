#pragma once
// The keys of the stand-in's access-control devices: key format
// descriptions per device type, the keys each device stores, the key
// holders of the console, the key commands with their journal events, the
// three device-level commands (reset, address change; the type query is
// the search's) and a key presented at a reader (format in docs/fixture.md).

#include <QObject>
#include <QString>

#include <map>
#include <string>
#include <vector>

namespace sardon { class TSimpleXMLNavigator; }

namespace sardon::sim {

class R7700Server;
struct CommandCall;

class KeyService : public QObject
{
    Q_OBJECT

public:
    // Keys one device may hold, whatever its formats allow.
    static constexpr std::size_t kMaxKeysPerDevice = 10000;

    // Reads the "Ключи" section of the server's fixture. Throws
    // sardon::Error naming what cannot be used.
    explicit KeyService(R7700Server &server);

    struct KeyParam
    {
        std::string name, kind, value; // as written
    };
    struct Key
    {
        int number = 0;
        std::vector<KeyParam> params;
    };
    struct NumberRange
    {
        long long first = 0, last = -1;
    };
    struct Format
    {
        std::vector<NumberRange> numbers;
        std::vector<KeyParam> params; // value: the default
    };
    struct Model
    {
        std::string description; // the "Результат" content of the format answer
        std::vector<Format> formats;
    };

    // The keys of a device, ascending; empty when it has none.
    const std::map<int, Key> &keysOf(int address) const;

    // Raises an access event as if a key were presented at a reader: event
    // is one of "Доступ отклонен", "Доступ предоставлен", "Доступ запрещен",
    // "Идентификация хозоргана"; reader 0 names none; holder 0 sends no key
    // holder, else one with `code` (may be empty: the configurator then asks
    // the device) and the type "локальный" or "глобальный". Returns the
    // clients it reached.
    uint presentKey(const std::string &event, int address, int reader, const std::string &code, int holder,
                    bool local);

private:
    void install();
    void read(TSimpleXMLNavigator &fixture);
    const Model *modelOf(int address);
    // Sends the command's "Ответ" after the usual device time; none when
    // device `from` (0: none) has gone silent by then.
    std::string later(CommandCall &call, const std::string &data, const std::string &outcome,
                      std::string journalName = {}, std::string journalSource = {}, int journalAddress = 0, int from = 0);

    std::string keyFormat(CommandCall &call);
    std::string readKeys(CommandCall &call);
    std::string addKey(CommandCall &call);
    std::string editKey(CommandCall &call);
    std::string deleteKeys(CommandCall &call);
    std::string reset(CommandCall &call);
    std::string changeAddress(CommandCall &call);
    std::string deviceInfo(CommandCall &call);

    R7700Server &m_server;
    std::map<std::string, Model, std::less<>> m_models; // by device type
    std::map<int, std::map<int, Key>> m_keys;            // by device address, then number
    std::vector<std::pair<int, std::string>> m_holders;  // the console's: number, code
};

} // namespace sardon::sim
