#pragma once
// The "номера" lists of key formats: comma-separated items, each a number or
// two numbers joined by "-" (both ends included). A list may name ranges of
// any width; nothing here allocates per number.

#include <string_view>

namespace sardon::devtune {

// A device's capacity never exceeds this, however wide its ranges.
inline constexpr long long kMaxKeyCapacity = 2147483647;

// True when an item of `list` names `number`. An empty list, and items that
// are not numbers or ranges of numbers, match nothing.
bool KeyNumberListMatches(std::string_view list, long long number);

// How many key numbers the list allows (overlaps counted twice, as a
// device's formats are summed), saturating at kMaxKeyCapacity.
long long KeyNumberListCount(std::string_view list);

} // namespace sardon::devtune
