#pragma once
// What the settings dialog checks as the user types, and the texts it shows
// in red under the fields; an empty text: nothing wrong.

#include <QString>

#include <optional>

namespace sardon::sensorlog {

QString portError(const QString &portText);

// A period bound as typed, "ДД.ММ.ГГ ЧЧ:ММ:СС" (also with a four-digit year).
std::optional<double> parsePeriodText(const QString &text);
// Its text in that form.
QString periodBoundText(double value);

// The period page: the given period (index 0) needs a begin not after the
// end and not after now; "from a date" (10) a begin not after now. Other
// choices have no bounds to check.
QString periodError(int periodIndex, const QString &beginText, const QString &endText, double now);

} // namespace sardon::sensorlog
