/*
 * Checks the port and the period bounds from the settings dialog. Each check returns an empty text
 * when the input is fine, or else the message to show. parsePeriodText checks the time part
 * strictly, then passes both parts to parseDateAndTime, which checks the date and builds the
 * value.
 */
#include "sensorlog/core/settings_checks.h"

#include "common/core/date_time_value.h"
#include "sensorlog/core/startup_arguments.h"

#include <QStringList>

namespace sardon::sensorlog {

QString portError(const QString &portText)
{
    const QString text = portText.trimmed();
    if (text.isEmpty())
        return QStringLiteral("Порт не указан");
    bool ok = false;
    // toInt fails on any non-digit, so "80a" gets the "not valid" message rather than the range
    // message.
    const int port = text.toInt(&ok);
    if (!ok)
        return QStringLiteral("Порт указан не верно!");
    if (port < 1 || port > 9999)
        return QStringLiteral("Порт может задаваться от 1 до 9999");
    return {};
}

std::optional<double> parsePeriodText(const QString &text)
{
    // simplified collapses runs of spaces and trims the ends, so the input must be exactly a date,
    // one gap, and a time.
    const QStringList parts = text.simplified().split(QLatin1Char(' '));
    if (parts.size() != 2)
        return std::nullopt;
    // The time must be a time here: the user sees the format next to the field.
    static const QString timeChars = QStringLiteral("0123456789:");
    for (const QChar c : parts[1]) {
        if (!timeChars.contains(c))
            return std::nullopt;
    }
    const QStringList hms = parts[1].split(QLatin1Char(':'));
    if (hms.size() != 3)
        return std::nullopt;
    bool ok = true;
    for (const QString &field : hms)
        ok = ok && !field.isEmpty() && field.size() <= 2;
    const int h = hms[0].toInt(), m = hms[1].toInt(), s = hms[2].toInt();
    if (!ok || h > 23 || m > 59 || s > 59)
        return std::nullopt;
    return parseDateAndTime(parts[0], parts[1]);
}

QString periodBoundText(double value)
{
    return datetime::format(value, QStringLiteral("dd.MM.yy hh:mm:ss"));
}

QString periodError(int periodIndex, const QString &beginText, const QString &endText, double now)
{
    if (periodIndex != 0 && periodIndex != 10)
        return {};
    const std::optional<double> begin = parsePeriodText(beginText);
    // For "from a date" (10) the end is now, so only the begin text is parsed.
    const std::optional<double> end = periodIndex == 0 ? parsePeriodText(endText) : std::optional<double>(now);
    if (!begin || !end)
        return QStringLiteral("Ошибка в записи даты или времени");
    if (periodIndex == 0 && *begin > *end)
        return QStringLiteral("Дата поля \"от\" не может превышать дату в поле \"до\"");
    // Applies to both choices: for index 10 this is the only ordering check.
    if (*begin > now)
        return QStringLiteral("Дата поля \"от\" не может превышать тукущую дату");
    return {};
}

} // namespace sardon::sensorlog
