/*
 * Maps TSensorlogSettings to and from named values under one registry key. load reads each value
 * with the current member as the fallback, so an absent value keeps the constructor's default. It
 * then resets or clamps the ranged members: port, histogram width, period index, re-read interval
 * and grid widths. save writes each member back under the same names and deletes HLM. load hands
 * HLM to the caller only when asked, so a caller that wants it must load before the next save.
 */
#include "sensorlog/session/sensorlog_settings.h"

#include "common/core/date_time_value.h"
#include "common/core/registry.h"
#include "common/core/text_codec.h"
#include "sensorlog/core/adc_protocol.h"

#include <QDateTime>

#include <algorithm>

namespace sardon::sensorlog {

// Indexed by grid column and walked with the same index by load and save, so reordering this array
// swaps the stored widths between columns.
const std::array<const char *, kGridColumns> kGridWidthNames = {
    "GRID_DEVICE_WIDTH", "GRID_LOOP_WIDTH",         "GRID_ZONE_WIDTH",  "GRID_COMMENT_WIDTH",
    "GRID_STATE_WIDTH",  "GRID_READINTERVAL_WIDTH", "GRID_DELTA_WIDTH", "GRID_MIN_WIDTH",
    "GRID_VAL_WIDTH",    "GRID_MAX_WIDTH",
};

namespace {
// Value names here are ASCII literals, so Latin-1 conversion gives the exact text.
QString name(const char *n)
{
    return QString::fromLatin1(n);
}
// Period bounds are kept as texts an operator can read and edit.
const QString kPeriodTextFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

// An absent, empty or malformed text gives an invalid QDateTime, and fallback, the member's
// current value, is returned unchanged.
double readPeriodTime(const RegistryKey &key, const char *valueName, double fallback)
{
    const QDateTime t = QDateTime::fromString(key.readString(name(valueName)), kPeriodTextFormat);
    return t.isValid() ? datetime::fromQDateTime(t) : fallback;
}
} // namespace

TSensorlogSettings::TSensorlogSettings()
    : passwordKey(adc::kDefaultPasswordKey)
{
    // With no stored FILTER_TYPES_DEVICES, every byte of the filter array stays 0xFF.
    shownTypes.fill(0xFF);
}

void TSensorlogSettings::load(const RegistryKey &key, QByteArray *legacyScrambledPassword)
{
    source = key.readInteger(name("ACP_SOURCE"), source);
    acpFile = key.readString(name("ACP_FILE"), acpFile);
    ipAddress = key.readString(name("IP_ADDRESS"), ipAddress);
    port = key.readInteger(name("IPORT_R7700"), port);
    // Out-of-range ports, for example 0 or 70000, are reset to 3000 rather than clamped.
    if (port < 1 || port > 65535)
        port = 3000;
    const QString keyText = key.readString(name(adc::kPasswordKeySetting));
    // An empty or absent key text keeps the default key, so passwordKey is never made empty here.
    if (!keyText.isEmpty())
        passwordKey = text::toCp1251Bytes(keyText);
    // These flags fall back to 0 rather than to the member, so a missing value turns them off even
    // if the struct held true.
    synchronise = key.readInteger(name("SYNCHACPARM"), 0) != 0;
    // Only the presence of these two values is tested, not their content; this pairs with
    // writePresenceFlag in save.
    buttonCaptions = key.valueExists(name("BUTTON_CHECKED"));
    hideDeleted = key.valueExists(name("BUTTON_CHECKED2"));
    // Only 1 survives; any other stored number, for example 2 or -1, becomes 0. GRAPHTYPE below
    // follows the same rule.
    sortType = key.readInteger(name("SORT_TYPE"), 0) == 1 ? 1 : 0;
    typeFilter = key.readInteger(name("FILTRTYPES"), 0) != 0;
    const QByteArray types = key.readBinary(name("FILTER_TYPES_DEVICES"));
    // The stored bytes are used only if their length matches the array exactly; a shorter or
    // longer value leaves the previous array in place.
    if (types.size() == qsizetype(shownTypes.size()))
        std::copy(types.begin(), types.end(), shownTypes.begin());
    graphType = key.readInteger(name("GRAPHTYPE"), 0) == 1 ? 1 : 0;
    scaleY = key.readInteger(name("SCALE_Y"), 0) != 0;
    // Conversion falls back to on when the value is missing, unlike the other flags.
    convert = key.readInteger(name("ACP_TO_CI"), 1) != 0;
    histogram = key.readInteger(name("HISTOGRAM"), 0) != 0;
    // Clamped rather than reset: 0 becomes 1 and 5000 becomes 1000.
    histogramWidth = std::clamp(key.readInteger(name("HIS_WIDTH"), histogramWidth), 1, 1000);
    periodIndex = key.readInteger(name("PERIOD_INDEX"), periodIndex);
    if (periodIndex < 0 || periodIndex > 10)
        periodIndex = 1;
    periodBegin = readPeriodTime(key, "PERIOD_BEGIN", periodBegin);
    periodEnd = readPeriodTime(key, "PERIOD_END", periodEnd);
    updateCheck = key.readInteger(name("UPDATECHECK"), 0) != 0;
    updateSeconds = key.readInteger(name("UPDATEFILETIME"), updateSeconds);
    // The accepted range runs from one second to one day; anything outside it returns to 10.
    if (updateSeconds < 1 || updateSeconds > 86400)
        updateSeconds = 10;
    bounds = QRect(key.readInteger(name("FORM_LEFT"), bounds.x()), key.readInteger(name("FORM_TOP"), bounds.y()),
                   key.readInteger(name("FORM_WIDTH"), bounds.width()),
                   key.readInteger(name("FORM_HEIGTH"), bounds.height()));
    for (int c = 0; c < kGridColumns; ++c) {
        const int width = key.readInteger(name(kGridWidthNames[c]), gridWidths[c]);
        // A width of 0 or less, or of 10000 and more, keeps that column's previous width.
        if (width > 0 && width < 10000)
            gridWidths[c] = width;
    }
    // HLM is read only when the caller passes a buffer. Its text is returned as CP1251 bytes, and
    // no member keeps it.
    if (legacyScrambledPassword)
        *legacyScrambledPassword = text::toCp1251Bytes(key.readString(name("HLM")));
}

// Uses the same names that load reads. passwordKey is never written here, so a changed key lives
// only in the settings text it was loaded from.
void TSensorlogSettings::save(RegistryKey &key) const
{
    key.writeInteger(name("ACP_SOURCE"), source);
    key.writeString(name("ACP_FILE"), acpFile);
    key.writeString(name("IP_ADDRESS"), ipAddress);
    key.writeInteger(name("IPORT_R7700"), port);
    key.writeInteger(name("SYNCHACPARM"), synchronise ? 1 : 0);
    // load treats any present value as on, so a false flag reads back as off only if no value
    // remains.
    key.writePresenceFlag(name("BUTTON_CHECKED"), buttonCaptions);
    key.writePresenceFlag(name("BUTTON_CHECKED2"), hideDeleted);
    key.writeInteger(name("SORT_TYPE"), sortType);
    key.writeInteger(name("FILTRTYPES"), typeFilter ? 1 : 0);
    // The raw array bytes are written, so their length passes load's size check on the next start.
    key.writeBinary(name("FILTER_TYPES_DEVICES"),
                    QByteArray(reinterpret_cast<const char *>(shownTypes.data()), qsizetype(shownTypes.size())));
    key.writeInteger(name("GRAPHTYPE"), graphType);
    key.writeInteger(name("SCALE_Y"), scaleY ? 1 : 0);
    key.writeInteger(name("ACP_TO_CI"), convert ? 1 : 0);
    key.writeInteger(name("HISTOGRAM"), histogram ? 1 : 0);
    key.writeInteger(name("HIS_WIDTH"), histogramWidth);
    key.writeInteger(name("PERIOD_INDEX"), periodIndex);
    // The bounds are written in the same text format readPeriodTime parses. Because the format
    // stops at seconds, any fraction of a second is dropped on the round trip.
    key.writeString(name("PERIOD_BEGIN"), datetime::format(periodBegin, kPeriodTextFormat));
    key.writeString(name("PERIOD_END"), datetime::format(periodEnd, kPeriodTextFormat));
    key.writeInteger(name("UPDATECHECK"), updateCheck ? 1 : 0);
    key.writeInteger(name("UPDATEFILETIME"), updateSeconds);
    key.writeInteger(name("FORM_LEFT"), bounds.x());
    key.writeInteger(name("FORM_TOP"), bounds.y());
    key.writeInteger(name("FORM_WIDTH"), bounds.width());
    key.writeInteger(name("FORM_HEIGTH"), bounds.height());
    for (int c = 0; c < kGridColumns; ++c)
        key.writeInteger(name(kGridWidthNames[c]), gridWidths[c]);
    // HLM is removed on every save, so its content must have been taken through load's buffer
    // beforehand.
    key.deleteValue(name("HLM"));
}

} // namespace sardon::sensorlog
