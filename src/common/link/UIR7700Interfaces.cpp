/*
 * Turns GUID text into the two canonical forms used on the bus. Both return an empty string for
 * text QUuid cannot parse, and for the all-zero GUID, since either gives a null id.
 */
#include "common/link/UIR7700Interfaces.h"

#include <QUuid>

namespace sardon::link {

QString normalizedGuid(const QString &text)
{
    const QUuid id = QUuid::fromString(text.trimmed());
    if (id.isNull())
        return {};
    return id.toString(QUuid::WithBraces).toUpper();
}

QString busNameForClassId(const QString &classId)
{
    const QUuid id = QUuid::fromString(classId.trimmed());
    if (id.isNull())
        return {};
    return QLatin1String(kBusNamePrefix) + QString::fromLatin1(id.toByteArray(QUuid::Id128)).toUpper();
}

} // namespace sardon::link
