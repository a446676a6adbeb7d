/*
 * Turns a sensor's conversion flag and the stored EXPORTVALUETYPE into one decision: a fixed value
 * type, a question to the user, or a range error. It also supplies the texts for that error and
 * for the details box.
 */
#include "sensorlog/reports/export_values.h"

#include "sensorlog/reports/report_walk.h"

namespace sardon::sensorlog::reports {

TExportValuesDecision decideExportValues(bool hasConversion, int storedChoice)
{
    TExportValuesDecision d;
    // Without a conversion the decision keeps valueType -1, asks nothing and reports no error.
    if (!hasConversion)
        return d;
    // Values kValuesAdc..kValuesBoth are used directly and 0 means ask. Anything else, such as 7
    // or -1, is a range error.
    if (storedChoice >= kValuesAdc && storedChoice <= kValuesBoth)
        d.valueType = storedChoice;
    else if (storedChoice == 0)
        d.ask = true;
    else
        d.rangeError = true;
    return d;
}

QString exportValuesRangeErrorText()
{
    return QStringLiteral("Ошибка вычитывания параметра \"EXPORTVALUETYPE\" из реестра. Несоответствие диапазону.");
}

QString exportValuesDetailsText()
{
    return QStringLiteral("        Для некоторых типов шлейфов существует возможность\n\rпересчета значений АЦП в "
                          "соответствующие единицы измерения.\n\rНапример, пересчет АЦП значений R7700-DX6 в "
                          "значения темпе-\n\rратуры, в градусах Цельсия.");
}

} // namespace sardon::sensorlog::reports
