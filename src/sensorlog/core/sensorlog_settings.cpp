/*
 * Reads and writes TSensorlogSettings to a RegistryKey, one named value per field. load starts
 * from whatever the fields already hold and replaces a field only when its stored value is present
 * and valid. The helpers readInRange, readFlag, readColour and readPeriodTime do this checking, so
 * a missing or bad value leaves the field as it was. Colours are held as 0xRRGGBB and stored in
 * blue-green-red order by swapping bytes. The five font-colour entries pack colour, size and bold
 * into one integer. save writes every field back under the same names and removes HLM.
 */
#include "sensorlog/core/sensorlog_settings.h"

#include "common/core/date_time_value.h"
#include "common/core/registry.h"
#include "common/core/text_codec.h"
#include "sensorlog/core/adc_protocol.h"

#include <QDateTime>

#include <algorithm>

namespace sardon::sensorlog {

// Indexed by grid column: load and save both loop over it alongside gridWidths, so its order must
// follow the columns.
const std::array<const char *, kGridColumns> kGridWidthNames = {
    "GRID_DEVICE_WIDTH", "GRID_LOOP_WIDTH",         "GRID_ZONE_WIDTH",  "GRID_COMMENT_WIDTH",
    "GRID_STATE_WIDTH",  "GRID_READINTERVAL_WIDTH", "GRID_DELTA_WIDTH", "GRID_MIN_WIDTH",
    "GRID_VAL_WIDTH",    "GRID_MAX_WIDTH",
};

namespace {
// Every value name passed here in this file is plain ASCII, so Latin-1 conversion keeps it
// unchanged.
QString name(const char *n)
{
    return QString::fromLatin1(n);
}
// Period bounds are kept as texts an operator can read and edit.
const QString kPeriodTextFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

double readPeriodTime(const RegistryKey &key, const char *valueName, double fallback)
{
    // A missing, empty or differently formatted text gives an invalid QDateTime, and the fallback
    // is kept.
    const QDateTime t = QDateTime::fromString(key.readString(name(valueName)), kPeriodTextFormat);
    return t.isValid() ? datetime::fromQDateTime(t) : fallback;
}

// A number in [low, high]; anything else (missing, a text, out of range) the fallback.
int readInRange(const RegistryKey &key, const char *valueName, int low, int high, int fallback)
{
    const std::optional<int> value = key.tryReadInteger(name(valueName));
    // Both bounds are inclusive: with SORT_TYPE stored as 2 and the range 0..1, the current
    // sortType stays.
    return value && *value >= low && *value <= high ? *value : fallback;
}

// Any nonzero integer reads as true; a missing or non-integer value keeps the fallback.
bool readFlag(const RegistryKey &key, const char *valueName, bool fallback)
{
    const std::optional<int> value = key.tryReadInteger(name(valueName));
    return value ? *value != 0 : fallback;
}

TRgb readColour(const RegistryKey &key, const char *valueName, TRgb fallback)
{
    const std::optional<int> value = key.tryReadInteger(name(valueName));
    if (!value)
        return fallback;
    // The int is cast to 32 bits before the range check, so a stored -1 becomes 0xFFFFFFFF, is
    // refused, and the fallback stays.
    return colourFromBgr(std::uint32_t(*value)).value_or(fallback);
}

// One row of the settings dialog's colour list: the stored value name, the caption shown to the
// user, and the default colour as 0xRRGGBB.
struct ColourEntryText
{
    const char *name;
    const char *caption;
    TRgb colour;
};

// Row order must match TColourEntry, because entries are looked up by that index. The constructor
// copies these colours into fontColours.
const ColourEntryText kColourEntryTexts[kColourEntries] = {
    {"SensorColor", "Цвет списка датчиков", 0x000000},
    {"SelectColor", "Цвет выделенных датчиков", 0x008000},
    {"BGColor", "Цвет фона графика", 0x008000},
    {"AxisColor", "Цвет заголовка и осей графика", 0xFFFF00},
    {"SetkaColor", "Цвет сетки", 0x808080},
};
} // namespace

namespace {
// Swaps the first and the third byte: red-green-blue and blue-green-red alike.
std::uint32_t swapRedBlue(std::uint32_t c)
{
    // Example: 0x112233 becomes 0x332211. Swapping twice gives back the input, so one function
    // serves both directions.
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}
} // namespace

std::uint32_t colourToBgr(TRgb colour)
{
    // Masking first keeps the result within 24 bits even if the TRgb has higher bits set.
    return swapRedBlue(colour & 0xFFFFFF);
}

std::optional<TRgb> colourFromBgr(std::int64_t bgr)
{
    // The check is done on a 64-bit value, so both negative values and values carrying font bits
    // are refused.
    if (bgr < 0 || bgr > 0xFFFFFF)
        return std::nullopt;
    return swapRedBlue(std::uint32_t(bgr));
}

std::uint32_t packFontColour(const TFontColour &entry)
{
    // Example: colour 0xFF0000, size 10, bold gives 0x0000FF | 0x0A000000 | 0x80000000 =
    // 0x8A0000FF. The size is masked to 7 bits so it cannot reach the bold bit.
    return colourToBgr(entry.colour) | std::uint32_t(entry.size & 0x7F) << 24 | (entry.bold ? 0x80000000u : 0u);
}

TFontColour unpackFontColour(std::uint32_t packed)
{
    TFontColour entry;
    // The mask keeps the value within 0..0xFFFFFF, so colourFromBgr always returns a colour here.
    entry.colour = *colourFromBgr(packed & 0xFFFFFF);
    const int size = int(packed >> 24 & 0x7F);
    // A value stored as a plain colour has zero size bits, so it unpacks with size 8 and not bold.
    entry.size = size >= kMinFontSize && size <= kMaxFontSize ? size : kMinFontSize;
    entry.bold = (packed & 0x80000000u) != 0;
    return entry;
}

QString colourEntryName(int entry)
{
    // An out-of-range entry gives an empty QString; load and save pass only 0..kColourEntries-1.
    return entry >= 0 && entry < kColourEntries ? name(kColourEntryTexts[entry].name) : QString();
}

QString colourEntryCaption(int entry)
{
    // The captions in the table are UTF-8 text, hence fromUtf8.
    return entry >= 0 && entry < kColourEntries ? QString::fromUtf8(kColourEntryTexts[entry].caption) : QString();
}

// The password key starts at the ADC default, and load replaces it only with a non-empty stored
// text.
TSensorlogSettings::TSensorlogSettings()
    : passwordKey(adc::kDefaultPasswordKey)
{
    // Every bit set: all device types are shown until a filter is loaded or edited. Font sizes
    // stay at 8 and bold stays off, from TFontColour's defaults.
    shownTypes.fill(0xFF);
    for (int e = 0; e < kColourEntries; ++e)
        fontColours[std::size_t(e)].colour = kColourEntryTexts[e].colour;
}

bool TSensorlogSettings::typeShown(int deviceType) const
{
    // 32 bytes of 8 bits cover types 0..255; any other type reads as not shown.
    if (deviceType < 0 || deviceType >= int(shownTypes.size()) * 8)
        return false;
    // Example: type 10 is bit 2 of byte 1.
    return (shownTypes[std::size_t(deviceType / 8)] >> (deviceType % 8) & 1) != 0;
}

void TSensorlogSettings::setTypeShown(int deviceType, bool shown)
{
    // Types outside 0..255 are ignored without any change.
    if (deviceType < 0 || deviceType >= int(shownTypes.size()) * 8)
        return;
    const auto bit = std::uint8_t(1u << (deviceType % 8));
    auto &byte = shownTypes[std::size_t(deviceType / 8)];
    // The bit operations promote to int, so the result is narrowed back to a byte.
    byte = shown ? std::uint8_t(byte | bit) : std::uint8_t(byte & ~bit);
}

// A field with no stored value keeps its current value. The exceptions are the presence flags
// (BUTTON_CHECKED, BUTTON_CHECKED2, NOTREWRITE): these become false when their value is absent and
// true whenever it exists, whatever it holds.
void TSensorlogSettings::load(const RegistryKey &key, QByteArray *legacyScrambledPassword)
{
    // Accepts 0..2, that is file, remote or COM.
    source = readInRange(key, "ACP_SOURCE", kSourceFile, kSourceCom, source);
    acpFile = key.readString(name("ACP_FILE"), acpFile);
    ipAddress = key.readString(name("IP_ADDRESS"), ipAddress);
    // Any port 1..65535 is accepted when loading.
    port = readInRange(key, "IPORT_R7700", 1, 65535, port);
    const QString keyText = key.readString(name(adc::kPasswordKeySetting));
    // The key text is turned into CP1251 bytes; a missing or empty text keeps the current key.
    if (!keyText.isEmpty())
        passwordKey = text::toCp1251Bytes(keyText);
    synchronise = readFlag(key, "SYNCHACPARM", synchronise);
    updateCheck = readFlag(key, "UPDATECHECK", updateCheck);
    updateSeconds = readInRange(key, "UPDATEFILETIME", 1, 86400, updateSeconds);

    buttonCaptions = key.valueExists(name("BUTTON_CHECKED"));
    hideDeleted = key.valueExists(name("BUTTON_CHECKED2"));
    sortType = readInRange(key, "SORT_TYPE", 0, 1, sortType);
    typeFilter = readFlag(key, "FILTRTYPES", typeFilter);
    const QByteArray types = key.readBinary(name("FILTER_TYPES_DEVICES"));
    // A blob of any other length is ignored as a whole, so a partial filter is never applied.
    if (types.size() == qsizetype(shownTypes.size()))
        std::copy(types.begin(), types.end(), shownTypes.begin());
    // Left and top are taken as any integer; width and height must be 1..100000. FORM_HEIGTH is
    // the stored spelling, and save writes the same name.
    bounds = QRect(key.readInteger(name("FORM_LEFT"), bounds.x()), key.readInteger(name("FORM_TOP"), bounds.y()),
                   readInRange(key, "FORM_WIDTH", 1, 100000, bounds.width()),
                   readInRange(key, "FORM_HEIGTH", 1, 100000, bounds.height()));
    // Each stored width must be 1..9999, or that column keeps its current width.
    for (int c = 0; c < kGridColumns; ++c)
        gridWidths[std::size_t(c)] = readInRange(key, kGridWidthNames[std::size_t(c)], 1, 9999,
                                                 gridWidths[std::size_t(c)]);
    // selectDivision, saveData and exportValueType are read with no range check.
    selectDivision = key.readInteger(name("SELECTDIVISION"), selectDivision);

    notRewrite = key.valueExists(name("NOTREWRITE"));
    saveFileName = key.readString(name("SAVEFILENAME"), saveFileName);
    saveData = key.readInteger(name("SAVEDATA"), saveData);

    graphType = readInRange(key, "GRAPHTYPE", 0, 1, graphType);
    minColour = readColour(key, "CL_MIN", minColour);
    maxColour = readColour(key, "CL_MAX", maxColour);
    exactColour = readColour(key, "CL_FULL", exactColour);
    meanColour = readColour(key, "CL_MAIN", meanColour);
    scaleY = readFlag(key, "SCALE_Y", scaleY);
    convert = readFlag(key, "ACP_TO_CI", convert);
    hScroll = readFlag(key, "HScroll", hScroll);
    vScroll = readFlag(key, "VScroll", vScroll);
    gridMode = readInRange(key, "SETKA", 0, 2, gridMode);
    gridStep = readInRange(key, "STEP", 1, 255, gridStep);
    histogram = readFlag(key, "HISTOGRAM", histogram);
    histogramWidth = readInRange(key, "HIS_WIDTH", 1, 1000, histogramWidth);
    periodIndex = readInRange(key, "PERIOD_INDEX", 0, 10, periodIndex);
    // The period bounds are read as dd.MM.yyyy hh:mm:ss texts; see readPeriodTime.
    periodBegin = readPeriodTime(key, "PERIOD_BEGIN", periodBegin);
    periodEnd = readPeriodTime(key, "PERIOD_END", periodEnd);

    // Each entry is read under its own name. Any stored integer is accepted, because unpacking
    // masks the colour and corrects the size; a missing entry keeps its current value.
    for (int e = 0; e < kColourEntries; ++e) {
        if (const std::optional<int> packed = key.tryReadInteger(colourEntryName(e)))
            fontColours[std::size_t(e)] = unpackFontColour(std::uint32_t(*packed));
    }
    exportValueType = key.readInteger(name("EXPORTVALUETYPE"), exportValueType);

    // HLM is read only when the caller asks for it.
    if (legacyScrambledPassword)
        *legacyScrambledPassword = text::toCp1251Bytes(key.readString(name("HLM")));
}

// Writes under the same names that load reads. The period bounds go out as text to whole seconds,
// so fractions of a second are not kept.
void TSensorlogSettings::save(RegistryKey &key) const
{
    key.writeInteger(name("ACP_SOURCE"), source);
    key.writeString(name("ACP_FILE"), acpFile);
    key.writeString(name("IP_ADDRESS"), ipAddress);
    key.writeInteger(name("IPORT_R7700"), port);
    key.writeInteger(name("SYNCHACPARM"), synchronise ? 1 : 0);
    key.writeInteger(name("UPDATECHECK"), updateCheck ? 1 : 0);
    key.writeInteger(name("UPDATEFILETIME"), updateSeconds);

    key.writePresenceFlag(name("BUTTON_CHECKED"), buttonCaptions);
    key.writePresenceFlag(name("BUTTON_CHECKED2"), hideDeleted);
    key.writeInteger(name("SORT_TYPE"), sortType);
    key.writeInteger(name("FILTRTYPES"), typeFilter ? 1 : 0);
    // Written as the 32-byte blob, the only length load accepts back.
    key.writeBinary(name("FILTER_TYPES_DEVICES"),
                    QByteArray(reinterpret_cast<const char *>(shownTypes.data()), qsizetype(shownTypes.size())));
    key.writeInteger(name("FORM_LEFT"), bounds.x());
    key.writeInteger(name("FORM_TOP"), bounds.y());
    key.writeInteger(name("FORM_WIDTH"), bounds.width());
    key.writeInteger(name("FORM_HEIGTH"), bounds.height());
    for (int c = 0; c < kGridColumns; ++c)
        key.writeInteger(name(kGridWidthNames[std::size_t(c)]), gridWidths[std::size_t(c)]);
    key.writeInteger(name("SELECTDIVISION"), selectDivision);

    key.writePresenceFlag(name("NOTREWRITE"), notRewrite);
    key.writeString(name("SAVEFILENAME"), saveFileName);
    key.writeInteger(name("SAVEDATA"), saveData);

    key.writeInteger(name("GRAPHTYPE"), graphType);
    // A colour within 24 bits always fits in an int.
    key.writeInteger(name("CL_MIN"), int(colourToBgr(minColour)));
    key.writeInteger(name("CL_MAX"), int(colourToBgr(maxColour)));
    key.writeInteger(name("CL_FULL"), int(colourToBgr(exactColour)));
    key.writeInteger(name("CL_MAIN"), int(colourToBgr(meanColour)));
    key.writeInteger(name("SCALE_Y"), scaleY ? 1 : 0);
    key.writeInteger(name("ACP_TO_CI"), convert ? 1 : 0);
    key.writeInteger(name("HScroll"), hScroll ? 1 : 0);
    key.writeInteger(name("VScroll"), vScroll ? 1 : 0);
    key.writeInteger(name("SETKA"), gridMode);
    key.writeInteger(name("STEP"), gridStep);
    key.writeInteger(name("HISTOGRAM"), histogram ? 1 : 0);
    key.writeInteger(name("HIS_WIDTH"), histogramWidth);
    key.writeInteger(name("PERIOD_INDEX"), periodIndex);
    key.writeString(name("PERIOD_BEGIN"), datetime::format(periodBegin, kPeriodTextFormat));
    key.writeString(name("PERIOD_END"), datetime::format(periodEnd, kPeriodTextFormat));

    for (int e = 0; e < kColourEntries; ++e)
        key.writeInteger(colourEntryName(e), int(packFontColour(fontColours[std::size_t(e)])));
    key.writeInteger(name("EXPORTVALUETYPE"), exportValueType);
    // Removed on every save, so a password once migrated does not stay in the settings store.
    key.deleteValue(name("HLM"));
}

} // namespace sardon::sensorlog
