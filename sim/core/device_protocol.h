#pragma once
// The shapes every device command of the stand-in shares: the device a
// request names, and the "Ответ" event that ends it.

#include <string>
#include <string_view>

namespace sardon { class TSimpleXMLParser; }
namespace sardon { struct TXMLNode; }

namespace sardon::sim {

inline constexpr char kCommandDone[] = "Команда выполнена";

// What every device command starts from: the device it names and the
// request's data, echoed in the answer.
struct DeviceRequest
{
    bool wellFormed = false;
    int address = 0;
    std::string data; // "<Данные>...</Данные>" as received
    const TXMLNode *device = nullptr;
};

DeviceRequest ReadDeviceRequest(TSimpleXMLParser &request);
std::string AnswerEvent(const std::string &name, const std::string &data, const std::string &outcome);
std::string ErrorElement(std::string_view text);
// "<Событие>" of now with the name, an optional "Источник" and the device.
std::string journalEvent(std::string_view name, std::string_view source, int address);

} // namespace sardon::sim
