#pragma once
// How long a client waits before the next connection attempt.
//
// A lost connection is retried at once: the peer was there a moment ago and
// usually comes back soon (a restarted service). A connection that keeps
// failing is retried ever more slowly, up to a few seconds apart: on Linux a
// refused connection fails immediately, so retrying every millisecond would
// spin a core and flood the log for as long as the peer is away.

#include <chrono>

namespace sardon::net {

class TReconnectBackoff
{
public:
    static constexpr std::chrono::milliseconds kQuick{1};
    static constexpr std::chrono::milliseconds kFirstBackoff{100};
    static constexpr std::chrono::milliseconds kMaximum{5000};

    // Delay before the attempt that follows a failed one.
    std::chrono::milliseconds afterFailure();
    // Delay after a connection that was up has been lost.
    std::chrono::milliseconds afterLoss();
    // A connection came up: the next loss is retried quickly again.
    void reset() { m_failures = 0; }

    int failures() const { return m_failures; }

private:
    int m_failures = 0;
};

} // namespace sardon::net
