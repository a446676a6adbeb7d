/*
 * Counts consecutive failures: the first failure and any loss wait 1 ms, and later failures double
 * from 100 ms up to 5 s.
 */
#include "common/net/reconnect_backoff.h"

#include <algorithm>

namespace sardon::net {

std::chrono::milliseconds TReconnectBackoff::afterFailure()
{
    ++m_failures;
    if (m_failures == 1)
        return kQuick;
    // 100, 200, 400 ... ms, capped.
    const int doublings = std::min(m_failures - 2, 16);
    // Example: the fourth failure shifts 100 left by 2, giving 400 ms; the eighth gives 6400,
    // which is capped to 5000.
    const std::chrono::milliseconds delay(kFirstBackoff.count() << doublings);
    return std::min(kMaximum, delay);
}

std::chrono::milliseconds TReconnectBackoff::afterLoss()
{
    m_failures = 0;
    return kQuick;
}

} // namespace sardon::net
