#pragma once
// Small text helpers the stand-in shares between reading its fixture and
// writing its answers.

#include <string>
#include <string_view>

namespace sardon::sim {

// A name from a device description as the configurator's tree shows it:
// entities decoded, "_" shown as a space.
std::string ShownText(std::string_view rawName);

// Whole decimal number in [min, max]; nothing else (no blanks, no sign but
// a leading "-").
bool parseInt(std::string_view text, long long min, long long max, long long *value);

} // namespace sardon::sim
