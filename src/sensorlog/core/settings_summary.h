#pragma once
// The rows of the information window: the main settings, their values and
// what those values mean.

#include <QString>

#include <vector>

namespace sardon::sensorlog {

struct TSensorlogSettings;

struct TSettingsSummaryRow
{
    QString parameter;
    QString value;
    QString description;
};

std::vector<TSettingsSummaryRow> settingsSummary(const TSensorlogSettings &settings);

} // namespace sardon::sensorlog
