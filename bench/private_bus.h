#pragma once
// Benchmarks that host the stand-in talk over a session bus of their own:
// without one given, the benchmark starts itself again inside
// dbus-run-session.

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace sardon {

// Returns only when the benchmark is to run in this process (a bus is
// there); otherwise this process becomes the one on the private bus, or
// exits with 1 when that cannot start.
inline void RunOnPrivateBus(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || qEnvironmentVariableIsSet("SARDON_BENCH_REEXEC"))
        return;
    setenv("SARDON_BENCH_REEXEC", "1", 1);
    std::vector<char *> args{const_cast<char *>("dbus-run-session"), const_cast<char *>("--")};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("dbus-run-session", args.data());
    std::perror("dbus-run-session");
    std::exit(1);
}

} // namespace sardon
