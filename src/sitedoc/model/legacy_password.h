#pragma once
// The reversible form in which older versions kept sitedoc's passwords in the
// settings: "A", a 20-character key, then three characters per password
// character. It is only ever read, to move an old password into its safe
// form; nothing writes it any more.

#include <string>
#include <string_view>

namespace sardon::sitedoc {

inline constexpr std::size_t kLegacyKeyLength = 20;

// The password of a stored text, as Windows-1251 bytes; empty for a text of at
// most 20 characters or one that does not begin with "A". The stored text is
// taken as Windows-1251 bytes too.
std::string UnscrambleLegacyPassword(std::string_view stored);

} // namespace sardon::sitedoc
