// Backing up the stand-in's 100-device installation into a folder against
// reading the same configurations alone (description and every value of
// each device through the session), in the same run. The backup adds the
// export of each device, its file, the index and the rename: the ratio
// stays near 1 (target <= 1.2).
#include "bench/bench_smoke.h"
#include "bench/private_bus.h"
#include "common/core/logging.h"
#include "common/link/UR7700Client.h"
#include "devtune/backup/installation_backup.h"
#include "devtune/session/devtune_session.h"
#include "tests/devtune_backup/hosted_installation.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace sardon::devtune;
using sardon::devtune::testing::HostedInstallation;

namespace {

using Clock = std::chrono::steady_clock;

// Each call opens a new session tied to the host's class id and logs in; a failed login ends the
// whole benchmark with exit code 1 rather than timing nothing.
std::unique_ptr<TDevtuneSession> connected(const HostedInstallation &host)
{
    auto session = std::make_unique<TDevtuneSession>();
    session->client()->setClassID(host.classId());
    session->routeLinkEvents();
    if (!session->connectAs(QStringLiteral("VADOZADIV"), QStringLiteral("1234"))) {
        std::fprintf(stderr, "installation-backup: no connection to the stand-in\n");
        std::exit(1);
    }
    return session;
}

// Works through addresses 1 to devices in order; the device's node must exist once loadDescription
// succeeds, because FindDevice's result is dereferenced without a check.
double readAlone(const HostedInstallation &host, int devices)
{
    auto session = connected(host);
    const auto t0 = Clock::now();
    for (int address = 1; address <= devices; ++address) {
        if (!session->loadDescription(address))
            std::abort();
        session->readParameters(*session->devices().FindDevice(address));
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Connecting happens before t0, as in readAlone, so both times leave out the login; the folder "b"
// lives inside a temporary directory that is removed on return.
double backUp(const HostedInstallation &host, int devices)
{
    auto session = connected(host);
    QTemporaryDir parent;
    const auto t0 = Clock::now();
    const auto result = backup::BackupInstallation(*session, parent.filePath(QStringLiteral("b")), {});
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    // The time counts only for a complete backup: ended as Written, no failed device, and exactly
    // one index entry per device.
    if (result.end != backup::TBackupResult::End::Written || result.FailedCount() != 0
        || int(result.index.Devices.size()) != devices)
        std::abort();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    // This must come before QCoreApplication, because it may replace the process through exec.
    sardon::RunOnPrivateBus(argc, argv);
    QCoreApplication app(argc, argv);
    sardon::applyVerbosity(0);
    qputenv("SARDON_NO_KEYRING", "1");
    const int devices = sardon::BenchSize(100, 5);
    const int runs = sardon::BenchSize(3, 1);
    // One hosted installation serves every run of both measurements.
    HostedInstallation host(HostedInstallation::Large(devices));
    if (!host.attached()) {
        std::fprintf(stderr, "installation-backup: the stand-in cannot start\n");
        return 1;
    }
    // Each run times reading and backup back to back, and the best of each is kept, so both see
    // similar machine load.
    double alone = 1e300, backup = 1e300;
    for (int run = 0; run < runs; ++run) {
        alone = std::min(alone, readAlone(host, devices));
        backup = std::min(backup, backUp(host, devices));
    }
    std::printf("reading %d devices alone: %.1f ms\n", devices, alone);
    std::printf("backing them up:          %.1f ms\n", backup);
    std::printf("installation-backup: ratio %.2f (backup of %d devices %.1f ms vs reading the same configurations "
                "alone %.1f ms; target <= 1.2)\n",
                backup / alone, devices, backup, alone);
    return 0;
}
