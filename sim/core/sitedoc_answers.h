#pragma once
// The workstation's answers about the installation's zones, devices, loops and
// key holders, asked for as bare elements: "<Разделы />", "<Приборы />",
// "<Раздел номер=.. фильтр=1 />" and "<Прибор адрес=.. фильтр=1|4 />". The
// data come from the fixture's sections "Разделы", "Шлейфы" and "Хозорганы"
// beside the device list (docs/fixture.md).

#include <string>
#include <vector>

namespace sardon::sim {

class R7700Server;
struct InstallationFixture;

struct SiteLoop
{
    int device = 0;
    int number = 0;
    std::string name;
    std::string zone;           // empty: a loop outside zones
};

struct SiteZone
{
    std::string number;
    std::string name;
};

struct SiteKey
{
    int device = 0;
    std::string number;
    std::string holder;
    std::string code;
};

struct SiteFixture
{
    std::vector<SiteZone> zones;
    std::vector<SiteLoop> loops;
    std::vector<SiteKey> keys;
    std::string state = "Норма";

    // Reads the sections; missing ones are empty, malformed entries skipped.
    static SiteFixture fromFixture(const InstallationFixture &fixture);
};

// The answers, for tests that check them without a bus.
std::string zonesAnswer(const SiteFixture &site);
std::string devicesAnswer(const SiteFixture &site, const InstallationFixture &fixture);
std::string zoneAnswer(const SiteFixture &site, const InstallationFixture &fixture, const std::string &number);
std::string deviceAnswer(const SiteFixture &site, const InstallationFixture &fixture, long long address, long long filter);

// Adds the four element requests to the server.
void addSitedocRequests(R7700Server &server);

} // namespace sardon::sim
