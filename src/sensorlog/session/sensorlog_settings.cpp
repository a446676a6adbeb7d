#include "sensorlog/session/sensorlog_settings.h"

#include "common/core/registry.h"
#include "common/core/text_codec.h"
#include "sensorlog/core/adc_protocol.h"

namespace sardon::sensorlog {

const std::array<const char *, kGridColumns> kGridWidthNames = {
    "GRID_DEVICE_WIDTH", "GRID_LOOP_WIDTH",         "GRID_ZONE_WIDTH",  "GRID_COMMENT_WIDTH",
    "GRID_STATE_WIDTH",  "GRID_READINTERVAL_WIDTH", "GRID_DELTA_WIDTH", "GRID_MIN_WIDTH",
    "GRID_VAL_WIDTH",    "GRID_MAX_WIDTH",
};

namespace {
QString name(const char *n)
{
    return QString::fromLatin1(n);
}
} // namespace

TSensorlogSettings::TSensorlogSettings()
    : passwordKey(adc::kDefaultPasswordKey)
{
    shownTypes.fill(0xFF);
}

void TSensorlogSettings::load(const RegistryKey &key, QByteArray *legacyScrambledPassword)
{
    source = key.readInteger(name("ACP_SOURCE"), source);
    acpFile = key.readString(name("ACP_FILE"), acpFile);
    ipAddress = key.readString(name("IP_ADDRESS"), ipAddress);
    port = key.readInteger(name("IPORT_R7700"), port);
    if (port < 1 || port > 65535)
        port = 3000;
    const QString keyText = key.readString(name(adc::kPasswordKeySetting));
    if (!keyText.isEmpty())
        passwordKey = text::toCp1251Bytes(keyText);
    synchronise = key.readInteger(name("SYNCHACPARM"), 0) != 0;
    buttonCaptions = key.valueExists(name("BUTTON_CHECKED"));
    hideDeleted = key.valueExists(name("BUTTON_CHECKED2"));
    sortType = key.readInteger(name("SORT_TYPE"), 0) == 1 ? 1 : 0;
    typeFilter = key.readInteger(name("FILTRTYPES"), 0) != 0;
    const QByteArray types = key.readBinary(name("FILTER_TYPES_DEVICES"));
    if (types.size() == qsizetype(shownTypes.size()))
        std::copy(types.begin(), types.end(), shownTypes.begin());
    bounds = QRect(key.readInteger(name("FORM_LEFT"), bounds.x()), key.readInteger(name("FORM_TOP"), bounds.y()),
                   key.readInteger(name("FORM_WIDTH"), bounds.width()),
                   key.readInteger(name("FORM_HEIGTH"), bounds.height()));
    for (int c = 0; c < kGridColumns; ++c) {
        const int width = key.readInteger(name(kGridWidthNames[c]), gridWidths[c]);
        if (width > 0 && width < 10000)
            gridWidths[c] = width;
    }
    if (legacyScrambledPassword)
        *legacyScrambledPassword = text::toCp1251Bytes(key.readString(name("HLM")));
}

void TSensorlogSettings::save(RegistryKey &key) const
{
    key.writeInteger(name("ACP_SOURCE"), source);
    key.writeString(name("ACP_FILE"), acpFile);
    key.writeString(name("IP_ADDRESS"), ipAddress);
    key.writeInteger(name("IPORT_R7700"), port);
    key.writeInteger(name("SYNCHACPARM"), synchronise ? 1 : 0);
    key.writePresenceFlag(name("BUTTON_CHECKED"), buttonCaptions);
    key.writePresenceFlag(name("BUTTON_CHECKED2"), hideDeleted);
    key.writeInteger(name("SORT_TYPE"), sortType);
    key.writeInteger(name("FILTRTYPES"), typeFilter ? 1 : 0);
    key.writeBinary(name("FILTER_TYPES_DEVICES"),
                    QByteArray(reinterpret_cast<const char *>(shownTypes.data()), qsizetype(shownTypes.size())));
    key.writeInteger(name("FORM_LEFT"), bounds.x());
    key.writeInteger(name("FORM_TOP"), bounds.y());
    key.writeInteger(name("FORM_WIDTH"), bounds.width());
    key.writeInteger(name("FORM_HEIGTH"), bounds.height());
    for (int c = 0; c < kGridColumns; ++c)
        key.writeInteger(name(kGridWidthNames[c]), gridWidths[c]);
    key.deleteValue(name("HLM"));
}

} // namespace sardon::sensorlog
