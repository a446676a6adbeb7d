// The workstation synchronisation's commands and its settings check.

#include "sensorlog/core/workstation_sync.h"

#include "common/core/date_time_value.h"

#include <gtest/gtest.h>

using namespace sardon::sensorlog;

// Both commands are fixed XML texts; the event time is turned from the date-time value back into
// day.month.year hours:minutes:seconds.
TEST(WorkstationSync, CommandsAreTheWorkstationsOwn)
{
    EXPECT_EQ(settingsRequestCommand(), "<Команда><Название>Получить настройки</Название><Данные /></Команда>");
    const double begin = sardon::datetime::fromQDateTime(QDateTime(QDate(2024, 3, 12), QTime(9, 15, 2)));
    EXPECT_EQ(gotoEventCommand(begin),
              "<Команда><Название>Перейти на событие с заданным временем</Название><Данные><Время "
              "значение=\"12.03.2024 09:15:02\" /></Данные></Команда>");
}

// One settings case: a test name, the service's XML answer, the server name set on this computer,
// and the expected result.
struct SettingsCase
{
    const char *name;
    const char *answer;
    const char *configured;
    TSettingsCheck expected;
};

class SettingsCheck : public ::testing::TestWithParam<SettingsCase> {};

// This computer is known by two names. For a local server the configured name is compared with
// them regardless of letter case ("ARM-1" matches), and "localhost" matches too; for a remote
// server the ip attribute is compared instead, and the configured name ("x") no longer matters.
TEST_P(SettingsCheck, ComparesTheServiceWithThisComputer)
{
    const QStringList local{QStringLiteral("arm-1"), QStringLiteral("192.168.0.5")};
    EXPECT_EQ(checkWorkstationSettings(GetParam().answer, QString::fromUtf8(GetParam().configured), local),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SettingsCheck,
    ::testing::Values(
        SettingsCase{"localConfiguredHere", "<Настройки><Сервер тип=\"локальный\"/></Настройки>", "ARM-1",
                     TSettingsCheck::Match},
        SettingsCase{"localLocalhost", "<Настройки><Сервер тип=\"локальный\"/></Настройки>", "localhost",
                     TSettingsCheck::Match},
        SettingsCase{"localConfiguredElsewhere", "<Настройки><Сервер тип=\"локальный\"/></Настройки>", "10.0.0.9",
                     TSettingsCheck::Mismatch},
        SettingsCase{"remoteIsUs", "<Настройки><Сервер тип=\"удаленный\" ip=\"192.168.0.5\"/></Настройки>", "x",
                     TSettingsCheck::Match},
        SettingsCase{"remoteIsOther", "<Настройки><Сервер тип=\"удаленный\" ip=\"192.168.0.7\"/></Настройки>",
                     "localhost", TSettingsCheck::Mismatch},
        SettingsCase{"notSettings", "<Ответ описание=\"Ошибка\"/>", "localhost", TSettingsCheck::NotSettings},
        SettingsCase{"broken", "<Настройки><Сервер", "localhost", TSettingsCheck::NotSettings}),
    [](const auto &info) { return std::string(info.param.name); });

// After failures the pauses double up to the longest; a success ends them.
TEST(WorkstationSync, RetryWaitsLongerAfterEachFailureInARow)
{
    // A new retry is due at once. Each failure doubles the pause from 5000 ms (5000, 10000, 20000,
    // 40000) until it is held at 60000, and the retry is due exactly when the pause has passed.
    // succeeded() makes it due again and starts the next failure from kFirstPauseMs.
    TSyncRetry retry;
    EXPECT_TRUE(retry.due(0));
    std::int64_t now = 1000;
    std::vector<std::int64_t> pauses;
    for (int i = 0; i < 6; ++i) {
        retry.failed(now);
        pauses.push_back(retry.pauseMs());
        EXPECT_FALSE(retry.due(now + retry.pauseMs() - 1));
        EXPECT_TRUE(retry.due(now + retry.pauseMs()));
        now += retry.pauseMs();
    }
    EXPECT_EQ(pauses, (std::vector<std::int64_t>{5000, 10000, 20000, 40000, 60000, 60000}));
    retry.succeeded();
    EXPECT_TRUE(retry.due(now));
    retry.failed(now);
    EXPECT_EQ(retry.pauseMs(), TSyncRetry::kFirstPauseMs);
}
