#pragma once
// Who the client is and where it connects: the server address as the
// settings hold it, and a random name that no other client addresses.

#include <QString>

#include <cstdint>

namespace sardon::sitedoc::server {

// "a.b.c.d" from the settings' masked text (blanks of the mask dropped);
// "0.0.0.0" when a group is empty, not a number or above 255, or there are
// not four of them.
QString normalizeServerAddress(const QString &settingsText);
// The same address from its 32-bit number (first group in the high byte).
QString serverAddressFromNumber(std::uint32_t address);

// "G" and 13 characters of random hexadecimal digits and the time: 14 in all.
QString randomClientName();

} // namespace sardon::sitedoc::server
