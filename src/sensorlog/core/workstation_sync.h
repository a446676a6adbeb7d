#pragma once
// Keeping the workstation's event view in step with the graph: the two
// commands sent when the graph's period begins at a new moment, and the check
// that the workstation's ADC service is the one this computer reads.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

namespace sardon::sensorlog {

// States of the synchronisation, each with its status picture.
enum class TSyncState { Enabled = 0, Disabled = 1, Request = 2, NoLink = 3, Initial = 4, Mismatch = 5 };

std::string settingsRequestCommand();
// "Перейти на событие с заданным временем" for a period begin (date-time value).
std::string gotoEventCommand(double periodBegin);

enum class TSettingsCheck { Match, Mismatch, NotSettings };

// Reads the answer to "Получить настройки": a local service must be the
// configured address, a remote one ("ip") must be this computer; either must
// name one of localNames (compared without case; "LOCALHOST" always counts).
TSettingsCheck checkWorkstationSettings(const std::string &answer, const QString &configuredAddress,
                                        const QStringList &localNames);

// After a synchronisation failed the workstation is not asked again at every
// step of the period: the next attempt waits, twice as long after each
// failure in a row, up to a longest pause; a success ends the waiting.
// Times are milliseconds of a monotonic clock.
class TSyncRetry
{
public:
    static constexpr std::int64_t kFirstPauseMs = 5000;
    static constexpr std::int64_t kLongestPauseMs = 60000;

    bool due(std::int64_t nowMs) const { return nowMs >= m_nextMs; }
    void failed(std::int64_t nowMs);
    void succeeded();
    // The pause the last failure started (0 after a success).
    std::int64_t pauseMs() const { return m_pauseMs; }

private:
    std::int64_t m_pauseMs = 0;
    std::int64_t m_nextMs = 0;
};

} // namespace sardon::sensorlog
