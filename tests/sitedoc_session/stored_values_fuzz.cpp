// Fuzzes what sitedoc reads back from its settings file and the stand-in's
// answers to sitedoc: the old password form, the password hash form, the
// typed server address, and the zone/device answers read by sitedoc's
// parsers. The first input byte picks the reader.

#include "sitedoc/model/legacy_password.h"
#include "sitedoc/model/plan_model.h"
#include "sitedoc/model/tag_scanner.h"
#include "sitedoc/session/password_hash.h"
#include "sitedoc/session/sitedoc_settings.h"

#include <QString>

#include <cstdint>
#include <string>

using namespace sardon::sitedoc;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0: {
        const std::string password = UnscrambleLegacyPassword(text);
        if (password.size() > text.size())
            __builtin_trap();
        break;
    }
    case 1: {
        // Deriving a key with millions of iterations is slow by design, not a
        // fault: only forms with few are run here.
        const QString stored = QString::fromUtf8(text);
        if (stored.section(QLatin1Char('$'), 1, 1).toInt() <= 1000)
            PasswordHash::verify(stored, QStringLiteral("abcdef"));
        break;
    }
    case 2: {
        const QString address = normaliseServerAddress(QString::fromUtf8(text));
        if (address.count(QLatin1Char('.')) != 3)
            __builtin_trap();
        break;
    }
    default: {
        PlanModel model;
        ParseConsoleZones(model, text);
        ParseConsoleDevices(model, text);
        AddConsoleEntry(model, text);
        ParseZoneLoops(model, 0, text);
        ParseDeviceLoops(model, 0, text);
        model.deviceHoz.emplace_back();
        ParseDeviceKeys(model, 0, text);
        break;
    }
    }
    return 0;
}
