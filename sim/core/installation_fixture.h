#pragma once
// The installation the stand-in server answers from: one XML file in the
// workstation's dialect (format in docs/fixture.md). Each area of the server
// reads its own section of it; this class knows the sections the link needs
// and keeps the whole text for the others.

#include "device_catalog.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace sardon::sim {

struct FixtureOperator
{
    std::string login;
    std::string password;
    std::vector<std::string> rights; // e.g. "программирование"
};

struct InstallationFixture
{
    // Files larger than this are refused rather than read.
    static constexpr std::size_t kMaxFileBytes = 64u << 20;

    std::string name;                   // the installation's name
    bool databaseLoaded = true;         // the workstation's database state at start
    std::vector<FixtureOperator> operators;
    std::vector<std::string> storedEvents; // the event database, oldest first
    DeviceCatalog devices;              // devices, their descriptions and values, timings
    std::string text;                   // the whole fixture, for other sections

    // Parse a fixture text / read one from a file; throw sardon::Error
    // saying why the fixture cannot be used.
    static InstallationFixture fromText(std::string text);
    static InstallationFixture load(const QString &path);

    // The demo installation shipped in the data folder; empty when not found.
    static QString defaultPath();

    const FixtureOperator *findOperator(std::string_view login) const;
};

// A large installation for tests and benchmarks: `base` (its operators,
// descriptions, keys and other sections) with its devices replaced by
// `count` devices (at most 255) at addresses 1..count, their types taken in
// turn from every type `base` describes, each holding its defaults.
InstallationFixture LargeInstallation(InstallationFixture base, int count);

} // namespace sardon::sim
