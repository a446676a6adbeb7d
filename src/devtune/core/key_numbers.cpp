/*
 * Reads key-number lists item by item straight from the text, splitting on commas and then on the
 * first dash. Each item becomes a range that may be empty, and the two public functions fold over
 * these ranges without allocating.
 */
#include "devtune/core/key_numbers.h"

#include <charconv>
#include <optional>

namespace sardon::devtune {

namespace {

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Up to 18 digits, so that any difference of two fits; longer numbers are
// not key numbers.
std::optional<long long> number(std::string_view s)
{
    s = trimmed(s);
    // With at most 18 digits a value stays below 10^18, so widths and sums of two stay within long
    // long.
    if (s.empty() || s.size() > 18)
        return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars accepts a leading minus, so negative values are rejected here.
    if (error != std::errc() || end != s.data() + s.size() || value < 0)
        return std::nullopt;
    return value;
}

struct Range
{
    long long first = 0, last = -1; // empty when last < first
};

Range item(std::string_view text)
{
    // Only the first dash splits, so "-5" gives an empty first part and an empty range, and
    // "3-4-5" fails because "4-5" is not a number.
    const std::size_t dash = text.find('-');
    const auto first = number(text.substr(0, dash));
    if (!first)
        return {};
    if (dash == std::string_view::npos)
        return {*first, *first};
    const auto last = number(text.substr(dash + 1));
    // Ends in either order are kept, so "7-3" yields first 7 and last 3, which is empty and
    // matches nothing.
    return last ? Range{*first, *last} : Range{};
}

template <typename F>
void forEachItem(std::string_view list, F &&f)
{
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        if (!f(item(list.substr(0, comma))))
            return;
        if (comma == std::string_view::npos)
            return;
        // A trailing comma leaves the list empty and ends the loop; an empty item between commas
        // yields an empty range.
        list.remove_prefix(comma + 1);
    }
}

} // namespace

bool KeyNumberListMatches(std::string_view list, long long number)
{
    bool found = false;
    forEachItem(list, [&](Range r) {
        found = r.first <= number && number <= r.last;
        // Returning false stops the scan at the first item that contains the number.
        return !found;
    });
    return found;
}

long long KeyNumberListCount(std::string_view list)
{
    long long count = 0;
    forEachItem(list, [&](Range r) {
        // For "1-10,5" this adds 10 and then 1, giving 11. Each addend is capped first, so count
        // plus addend is at most twice kMaxKeyCapacity and cannot overflow.
        if (r.last >= r.first)
            count += std::min(r.last - r.first + 1, kMaxKeyCapacity);
        count = std::min(count, kMaxKeyCapacity);
        return true;
    });
    return count;
}

} // namespace sardon::devtune
