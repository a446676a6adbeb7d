#pragma once
// TConsoleLoader: reads the console's part of the facility model from the
// workstation - the zones, the devices, each zone's loops, each device's
// loops and key holders. The window's timed loading runs its steps one tick
// at a time; a run without a window runs them all at once.
//
// A request that fails means the link failed - the workstation did not
// answer in time, or is gone - since its own refusals come back as answers.
// The failure is handed to the failure sink once, and nothing more is asked
// of the workstation until the next load: a hung workstation then holds the
// loading for one request's time, not for one per zone and device. What did
// come is kept.

#include "sitedoc/model/plan_model.h"

#include <QString>

#include <functional>
#include <string>

namespace sardon::link {
class TR7700Client;
}

namespace sardon::sitedoc {

class TConsoleLoader
{
public:
    using FailureSink = std::function<void(const QString &message)>;

    TConsoleLoader(PlanModel &model, link::TR7700Client &client, FailureSink onFailure = {});

    // The steps, in the order they build on each other.
    void loadZones();
    void loadDevices();
    void loadZoneLoops();
    void loadDeviceDetails();

    void loadAll();

private:
    std::string request(const char *what, const std::function<std::string()> &call);

    PlanModel &m_model;
    link::TR7700Client &m_client;
    FailureSink m_onFailure;
    bool m_gaveUp = false;
};

// For runs without a window: connects `client` when it is not connected yet
// and loads the whole console. False, with the model untouched, when the
// workstation cannot be reached.
bool loadConsoleData(PlanModel &model, link::TR7700Client &client, const TConsoleLoader::FailureSink &onFailure = {});

} // namespace sardon::sitedoc
