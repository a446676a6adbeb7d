#pragma once
// Waiting in tests: poll a condition while the event loop runs, up to a
// deadline. Never sleep for a fixed time instead.

#include <functional>

namespace sardon::testing {

// Runs the event loop until pred() is true or timeoutMs passes; returns pred().
bool waitFor(const std::function<bool()> &pred, int timeoutMs = 5000);

} // namespace sardon::testing
