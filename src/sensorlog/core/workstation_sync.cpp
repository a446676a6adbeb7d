/*
 * Builds the two XML commands sent to the workstation, checks the workstation's settings answer
 * against this computer, and times the retries after failures. checkWorkstationSettings parses the
 * answer, picks a host by the Сервер element's тип, and compares that host with the local names,
 * ignoring case. TSyncRetry keeps the current pause and the moment of the next attempt. failed()
 * grows the pause, and succeeded() clears both values, so due() holds again for any non-negative
 * time.
 */
#include "sensorlog/core/workstation_sync.h"

#include "common/core/date_time_value.h"
#include "common/xml/USimpleXMLParser.h"

#include <algorithm>

namespace sardon::sensorlog {

std::string settingsRequestCommand()
{
    return "<Команда><Название>Получить настройки</Название><Данные /></Команда>";
}

std::string gotoEventCommand(double periodBegin)
{
    return "<Команда><Название>Перейти на событие с заданным временем</Название><Данные><Время значение=\""
        + datetime::format(periodBegin).toStdString() + "\" /></Данные></Команда>";
}

namespace {

// An entry in localNames that is empty is skipped, so an empty host never matches through an empty
// entry.
bool designatesThisComputer(const QString &host, const QStringList &localNames)
{
    if (host.compare(QStringLiteral("LOCALHOST"), Qt::CaseInsensitive) == 0)
        return true;
    for (const QString &name : localNames) {
        if (!name.isEmpty() && host.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

TSettingsCheck checkWorkstationSettings(const std::string &answer, const QString &configuredAddress,
                                        const QStringList &localNames)
{
    TSimpleXMLParser parser;
    // The answer is NotSettings when it does not parse, when its root tag is not Настройки, or
    // when no Сервер element can be selected.
    if (!parser.Parse(answer) || parser.TagName() != "Настройки" || !parser.Select("Сервер"))
        return TSettingsCheck::NotSettings;
    const std::string type = parser.Attribute("тип");
    QString host;
    // A local service is checked through the address this program is configured with. A remote one
    // is checked through the ip attribute of the answer.
    if (type == "локальный")
        host = configuredAddress;
    else if (type == "удаленный")
        host = QString::fromStdString(parser.Attribute("ip"));
    else
        return TSettingsCheck::Match; // another kind of service: nothing to compare
    return designatesThisComputer(host.trimmed(), localNames) ? TSettingsCheck::Match : TSettingsCheck::Mismatch;
}

void TSyncRetry::failed(std::int64_t nowMs)
{
    // The pause doubles up to the cap. From 0 it goes 5000, 10000, 20000, 40000, and then 60000,
    // because min(80000, 60000) is 60000. After that it stays at 60000.
    m_pauseMs = m_pauseMs == 0 ? kFirstPauseMs : std::min(m_pauseMs * 2, kLongestPauseMs);
    m_nextMs = nowMs + m_pauseMs;
}

void TSyncRetry::succeeded()
{
    m_pauseMs = 0;
    m_nextMs = 0;
}

} // namespace sardon::sensorlog
