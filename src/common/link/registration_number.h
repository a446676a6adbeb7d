#pragma once
// The registration number: the proof, shared by the workstation server and its
// plug-ins, that a client is one of the system's programs. Both sides compute
// it from the server's challenge with the same key; the key and the plug-ins'
// default password code are settings so that an installation can change them.

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

namespace sardon::link {

inline constexpr char kLinkSettingsKey[] = "Software\\KAVREL\\SARDON\\R7700\\Link";
inline constexpr char kRegistrationKeyValue[] = "RegistrationKey";
inline constexpr char kPasswordCodeValue[] = "PasswordCode";

// Built-in defaults, used while the settings hold no value of their own.
inline constexpr char kDefaultRegistrationKey[] = "KAVREL-SARDON-R7700-PLUGIN";
inline constexpr char kDefaultPasswordCode[] = "640917";

// The key and the password code from the settings, or their defaults.
QByteArray registrationKey();
QString defaultPasswordCode();

// HMAC-SHA-256 of the challenge's bytes, its first 128 bits as 32 upper-case
// hexadecimal digits.
std::string registrationNumber(std::string_view challenge, const QByteArray &key);
std::string registrationNumber(std::string_view challenge);

} // namespace sardon::link
