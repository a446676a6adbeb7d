#pragma once
// Identity of the workstation's automation server and of its two interfaces,
// and how they appear on the D-Bus session bus. Both the clients and the
// r7700sim stand-in take every name from here.
//
// The three identifiers are consecutive GUIDs of one series fixed by the
// workstation. The build reads kR7700ServerClassId from this file to write the
// D-Bus activation file, so keep its declaration on one line.

#include <QString>

namespace sardon::link {

inline constexpr char kR7700ServerClassId[] = "{3A7F1C40-8E2B-4D19-A6C5-0B9D2E47F151}";
inline constexpr char kIID_IR7700Server[] = "{3A7F1C40-8E2B-4D19-A6C5-0B9D2E47F152}";
inline constexpr char kIID_IR7700Events[] = "{3A7F1C40-8E2B-4D19-A6C5-0B9D2E47F153}";
// IUnknown keeps its usual identifier: every server object answers it.
inline constexpr char kIID_IUnknown[] = "{00000000-0000-0000-C000-000000000046}";

inline constexpr char kBusNamePrefix[] = "ru.kavrel.Sardon.Class_";
inline constexpr char kServerObjectPath[] = "/R7700Server";
inline constexpr char kControlObjectPath[] = "/R7700Control";
inline constexpr char kSinkObjectPath[] = "/R7700Events";

inline constexpr char kServerInterface[] = "ru.kavrel.Sardon.IR7700Server";
inline constexpr char kEventsInterface[] = "ru.kavrel.Sardon.IR7700Events";
inline constexpr char kControlInterface[] = "ru.kavrel.Sardon.R7700Control";

// D-Bus error names the server replies with.
inline constexpr char kErrorNotRegistered[] = "ru.kavrel.Sardon.Error.NotRegistered";
inline constexpr char kErrorAccessDenied[] = "ru.kavrel.Sardon.Error.AccessDenied";
inline constexpr char kErrorInvalidArgs[] = "ru.kavrel.Sardon.Error.InvalidArgs";

// "{3a7f1c40-...}" (braces optional, any case) -> canonical braced upper case;
// empty when the text is not a GUID.
QString normalizedGuid(const QString &text);

// Bus name "ru.kavrel.Sardon.Class_<32 hex digits>" owned by the server of a
// class; empty when classId is not a GUID.
QString busNameForClassId(const QString &classId);

} // namespace sardon::link
