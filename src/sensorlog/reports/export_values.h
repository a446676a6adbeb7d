#pragma once
// Which values an export shows: decided before each export from the sensor's
// conversion and the stored choice (EXPORTVALUETYPE: 0 ask, 1, 2, 3).

#include <QString>

namespace sardon::sensorlog::reports {

inline const QString kExportValueTypeName = QStringLiteral("EXPORTVALUETYPE");

struct TExportValuesDecision
{
    int valueType = -1;      // when nothing is to be asked
    bool ask = false;        // open the "Экспорт  данных" window
    bool rangeError = false; // the stored value is none of 0..3
};

TExportValuesDecision decideExportValues(bool hasConversion, int storedChoice);

// The range error's text.
QString exportValuesRangeErrorText();
// The "Подробности" box's text.
QString exportValuesDetailsText();

} // namespace sardon::sensorlog::reports
