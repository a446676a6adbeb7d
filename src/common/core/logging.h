#pragma once
// Logging: every module declares its own category with Q_DECLARE_LOGGING_CATEGORY
// in a header of its library (named "sardon.<program>.<module>", e.g.
// "sardon.sensorlog.net") and logs with qCDebug/qCInfo/qCWarning. Programs map
// their -v option onto filter rules with applyVerbosity().

namespace sardon {

// 0: warnings and errors only; 1: also info; 2: also debug. Values above 2
// are refused by the callers' option parsing, not here.
void applyVerbosity(int level);

} // namespace sardon
