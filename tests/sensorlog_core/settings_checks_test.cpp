// The settings dialog's checks and the information window's texts.

#include "common/core/date_time_value.h"
#include "sensorlog/core/sensorlog_settings.h"
#include "sensorlog/core/settings_checks.h"
#include "sensorlog/core/settings_summary.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace sardon;
using namespace sardon::sensorlog;

// One row of the port table: a test name, the text typed into the port field, and the exact
// message portError must return for it. An empty message means the port is accepted.
struct PortCase
{
    const char *name;
    const char *text;
    const char *error;
};

class PortCheck : public testing::TestWithParam<PortCase>
{
};

// Both sides are converted from UTF-8, so the Cyrillic messages are compared as QString and not as
// raw bytes.
TEST_P(PortCheck, Text)
{
    EXPECT_EQ(portError(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().error));
}

// The bounds are checked from both sides: 1 and 9999 pass, while 0, -1 and 10000 get the range
// message. Blank text counts as no port at all, and letters count as a malformed port.
INSTANTIATE_TEST_SUITE_P(Table, PortCheck,
                         testing::Values(PortCase{"empty", "", "Порт не указан"},
                                         PortCase{"blank", "  ", "Порт не указан"},
                                         PortCase{"letters", "abc", "Порт указан не верно!"},
                                         PortCase{"zero", "0", "Порт может задаваться от 1 до 9999"},
                                         PortCase{"tooBig", "10000", "Порт может задаваться от 1 до 9999"},
                                         PortCase{"negative", "-1", "Порт может задаваться от 1 до 9999"},
                                         PortCase{"highest", "9999", ""}, PortCase{"lowest", "1", ""}),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {
// The fixed present moment, 13 December 2026 at 12:00. Any begin later than this is refused.
const double kNow = datetime::fromQDateTime(QDateTime(QDate(2026, 12, 13), QTime(12, 0)));
const QString kBadDate = QStringLiteral("Ошибка в записи даты или времени");
const QString kBeginAfterEnd = QStringLiteral("Дата поля \"от\" не может превышать дату в поле \"до\"");
const QString kBeginAfterNow = QStringLiteral("Дата поля \"от\" не может превышать тукущую дату");
} // namespace

// index is the period choice passed to periodError, and begin and end are the typed bounds. A
// default-constructed error means no complaint is expected.
struct PeriodCase
{
    const char *name;
    int index;
    const char *begin;
    const char *end;
    QString error;
};

class PeriodCheck : public testing::TestWithParam<PeriodCase>
{
};

TEST_P(PeriodCheck, Texts)
{
    const PeriodCase &c = GetParam();
    EXPECT_EQ(periodError(c.index, QString::fromUtf8(c.begin), QString::fromUtf8(c.end), kNow), c.error);
}

// With choice 0 both bounds are parsed and compared. Equal bounds pass, and a begin one second
// past kNow fails. An impossible day or hour, or a date with no time, is a bad date. Choice 10
// reads only the begin, so a garbage end still passes, and choice 5 checks neither field.
INSTANTIATE_TEST_SUITE_P(
    Table, PeriodCheck,
    testing::Values(PeriodCase{"given", 0, "01.12.26 00:00:00", "02.12.26 00:00:00", {}},
                    PeriodCase{"fourDigitYear", 0, "01.12.2026 00:00:00", "13.12.2026 12:00:00", {}},
                    PeriodCase{"sameMoment", 0, "01.12.26 10:00:00", "01.12.26 10:00:00", {}},
                    PeriodCase{"beginAfterEnd", 0, "02.12.26 00:00:00", "01.12.26 23:59:59", kBeginAfterEnd},
                    PeriodCase{"beginAfterNow", 0, "13.12.26 12:00:01", "14.12.26 00:00:00", kBeginAfterNow},
                    PeriodCase{"badBegin", 0, "32.12.26 00:00:00", "01.12.26 00:00:00", kBadDate},
                    PeriodCase{"badTime", 0, "01.12.26 24:00:00", "02.12.26 00:00:00", kBadDate},
                    PeriodCase{"noTime", 0, "01.12.26", "02.12.26 00:00:00", kBadDate},
                    PeriodCase{"badEnd", 0, "01.12.26 00:00:00", "soon", kBadDate},
                    PeriodCase{"fromDate", 10, "01.12.26 00:00:00", "garbage", {}},
                    PeriodCase{"fromFuture", 10, "14.12.26 00:00:00", "", kBeginAfterNow},
                    PeriodCase{"otherChoice", 5, "garbage", "garbage", {}}),
    [](const auto &info) { return std::string(info.param.name); });

// periodBoundText writes a two-digit year and whole seconds. Parsing that text back must land
// within 1e-9 of the day number, so a bound shown in the dialog survives being read again.
TEST(PeriodText, RoundTripsWholeSeconds)
{
    const double t = datetime::fromQDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    EXPECT_EQ(periodBoundText(t), QStringLiteral("04.03.26 05:06:07"));
    EXPECT_NEAR(*parsePeriodText(periodBoundText(t)), t, 1e-9);
}

// Rows are checked by position, so the summary must hold exactly ten rows for indices 1, 7 and 9
// to keep their meaning.
TEST(SettingsSummary, DescribesEachValue)
{
    TSensorlogSettings s;
    s.source = kSourceRemote;
    s.ipAddress = QStringLiteral("10.1.1.1");
    s.sortType = 1;
    s.exportValueType = kExportConverted;
    const auto rows = settingsSummary(s);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0].description, QStringLiteral("Источник: сервер"));
    EXPECT_EQ(std::tuple(rows[1].parameter, rows[1].value, rows[1].description),
              std::tuple(QStringLiteral("IP_ADDRESS"), QStringLiteral("10.1.1.1"), QStringLiteral("IP-адрес сервера")));
    EXPECT_EQ(rows[7].description, QStringLiteral("Сортировка: По номеру раздела, номеру прибора и номеру шлейфа"));
    EXPECT_EQ(rows[9].description, QStringLiteral("Экспорт только пересчитанных значений"));

    s.source = kSourceCom;
    s.sortType = 2;
    s.exportValueType = 4;
    const auto odd = settingsSummary(s);
    EXPECT_EQ(odd[1].parameter, QStringLiteral("???"));
    EXPECT_EQ(odd[7].description, QStringLiteral("другой"));
    EXPECT_EQ(odd[9].description, QString());
}
