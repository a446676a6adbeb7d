/*
 * Turns settings text and 32-bit numbers into dotted server addresses, and builds the random name
 * the client joins the server under.
 */
#include "sitedoc/server/client_identity.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QStringList>

namespace sardon::sitedoc::server {

QString normalizeServerAddress(const QString &settingsText)
{
    QString text = settingsText;
    text.remove(QLatin1Char(' '));
    const QStringList groups = text.split(QLatin1Char('.'));
    const QString none = QStringLiteral("0.0.0.0");
    if (groups.size() != 4)
        return none;
    QStringList out;
    for (const QString &group : groups) {
        bool ok = false;
        const int value = group.toInt(&ok, 10);
        if (group.isEmpty() || group.size() > 3 || !ok || value < 0 || value > 255)
            return none;
        out.append(QString::number(value));
    }
    return out.join(QLatin1Char('.'));
}

QString serverAddressFromNumber(std::uint32_t address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

QString randomClientName()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString text;
    for (quint32 word : words)
        text += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0')).toUpper();
    text += QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    return QLatin1Char('G') + text.left(13);
}

} // namespace sardon::sitedoc::server
