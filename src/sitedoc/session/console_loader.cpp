/*
 * Fills the plan model from the security console through the workstation client, in a fixed order:
 * zones, devices, each zone's loops, then each device's loops and keys. Later steps walk the zone
 * and device lists that the earlier steps filled. Every call goes through request, which turns the
 * first failure into a warning and a call to the failure sink. After that, every later request of
 * the same load returns an empty answer, and the parsers still run on it.
 */
#include "sitedoc/session/console_loader.h"

#include "common/core/error.h"
#include "common/link/UR7700Client.h"
#include "sitedoc/model/tag_scanner.h"
#include "sitedoc/session/logging.h"

#include <charconv>
#include <optional>

namespace sardon::sitedoc {

namespace {

// A zone number or device address the workstation can be asked about: a
// positive integer that fits the request; anything else is skipped.
std::optional<std::uint16_t> requestNumber(const std::string &text, bool zeroAllowed = false)
{
    // The whole text must parse as a decimal number. "12" gives 12, while "12a", " 12", an empty
    // text and 70000 are all rejected; zero passes only when zeroAllowed is set.
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value > 0xFFFF)
        return std::nullopt;
    if (value == 0 && !zeroAllowed)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

} // namespace

TConsoleLoader::TConsoleLoader(PlanModel &model, link::TR7700Client &client, FailureSink onFailure)
    : m_model(model)
    , m_client(client)
    , m_onFailure(std::move(onFailure))
{
}

// Only sardon::Error is caught. After a failure it returns an empty string and never rethrows, so
// the loading steps carry on.
std::string TConsoleLoader::request(const char *what, const std::function<std::string()> &call)
{
    if (m_gaveUp)
        return {};
    try {
        return call();
    } catch (const sardon::Error &e) {
        qCWarning(lcSession).noquote() << what << "failed, the rest of the console is not asked for:" << e.message();
        m_gaveUp = true;
        if (m_onFailure)
            m_onFailure(e.message());
        return {};
    }
}

void TConsoleLoader::loadZones()
{
    m_gaveUp = false;   // zones come first in every load, which asks afresh
    ParseConsoleZones(m_model, request("RequestZones", [this] { return m_client.RequestZones(); }));
}

void TConsoleLoader::loadDevices()
{
    const std::string answer = request("RequestDevices", [this] { return m_client.RequestDevices(); });
    ParseConsoleDevices(m_model, answer);
    // The device parser and AddConsoleEntry both read the same answer, so it is fetched only once.
    AddConsoleEntry(m_model, answer);
}

void TConsoleLoader::loadZoneLoops()
{
    // The position i, not the zone number, tells ParseZoneLoops which zone the loops belong to, so
    // skipped zones keep the indexes aligned with pultZones.
    for (int i = 0; i < int(m_model.pultZones.size()); ++i) {
        const auto number = requestNumber(m_model.pultZones[std::size_t(i)].number);
        if (!number)
            continue;
        const std::string answer = request("RequestZone", [this, number] { return m_client.RequestZone(*number, 1); });
        ParseZoneLoops(m_model, i, answer);
    }
}

void TConsoleLoader::loadDeviceDetails()
{
    // The three hoz lists are rebuilt on every load. A device at address 0 still gets a deviceHoz
    // entry but is asked only for its keys, and the keys go to the entry just appended.
    m_model.deviceHoz.clear();
    m_model.hozOrgans.clear();
    m_model.hozKeys.clear();
    for (int i = 0; i < int(m_model.pultDevices.size()); ++i) {
        const auto address = requestNumber(m_model.pultDevices[std::size_t(i)].address, true);
        if (!address)
            continue;
        if (*address > 0) {
            const std::string loops = request("RequestDevice", [this, address] { return m_client.RequestDevice(*address, 1); });
            ParseDeviceLoops(m_model, i, loops);
        }
        TDeviceHoz entry;
        entry.deviceIndex = i;
        m_model.deviceHoz.push_back(entry);
        const std::string keys = request("RequestDevice", [this, address] { return m_client.RequestDevice(*address, 4); });
        ParseDeviceKeys(m_model, int(m_model.deviceHoz.size()) - 1, keys);
    }
}

void TConsoleLoader::loadAll()
{
    loadZones();
    loadDevices();
    loadZoneLoops();
    loadDeviceDetails();
}

bool loadConsoleData(PlanModel &model, link::TR7700Client &client, const TConsoleLoader::FailureSink &onFailure)
{
    // Returns false without loading when activation leaves the client inactive. A failure during
    // loading is reported through onFailure, and the call still returns true.
    client.setActive(true);
    if (!client.Active())
        return false;
    TConsoleLoader(model, client, onFailure).loadAll();
    return true;
}

} // namespace sardon::sitedoc
