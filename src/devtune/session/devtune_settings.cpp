/*
 * Reads and writes DevtuneSettings as named values under one registry key. load starts from the
 * defaults, takes each value the key holds and brings numbers into their ranges; save writes every
 * value back, with the menu name and program path added. Boolean values are kept by the presence
 * of a value, not by its content.
 */
#include "devtune/session/devtune_settings.h"

#include "common/core/registry.h"

#include <algorithm>

namespace sardon::devtune {
namespace {

// Example: a stored LeftWidth of 20 reads as 50 and 5000 as 4000; a missing value gives def, which
// is clamped as well.
int readClamped(const sardon::RegistryKey &key, const QString &name, int def, int lo, int hi)
{
    return std::clamp(int(key.readInteger(name, def)), lo, hi);
}

} // namespace

// Bounds, left width, export index, login and password take no part in the comparison.
bool DevtuneSettings::sameDialogFields(const DevtuneSettings &o) const
{
    return fontSize == o.fontSize && fontBold == o.fontBold && flags == o.flags
        && printFontBold == o.printFontBold && printFontSize == o.printFontSize
        && printLineIndent == o.printLineIndent && printLeftRightIndent == o.printLeftRightIndent
        && printTopBottomIndent == o.printTopBottomIndent && readerAddress == o.readerAddress
        && readerNumber == o.readerNumber;
}

void DevtuneSettings::load(const sardon::RegistryKey &key, QString *legacyPassword)
{
    *this = DevtuneSettings{};
    // An invalid key leaves every value at its default.
    if (!key.isValid())
        return;
    // Only both Width and Height make the bounds count as stored; Left and Top alone do not.
    boundsStored = key.valueExists(QStringLiteral("Width")) && key.valueExists(QStringLiteral("Height"));
    // Left and Top are taken as stored; the width is kept at 200 or more and the height at 150 or
    // more.
    bounds = QRect(key.readInteger(QStringLiteral("Left"), bounds.left()), key.readInteger(QStringLiteral("Top"), bounds.top()),
                   std::max(200, int(key.readInteger(QStringLiteral("Width"), bounds.width()))),
                   std::max(150, int(key.readInteger(QStringLiteral("Height"), bounds.height()))));
    leftWidth = readClamped(key, QStringLiteral("LeftWidth"), leftWidth, 50, 4000);
    // Only the low byte carries the size.
    fontSize = std::clamp(int(key.readInteger(QStringLiteral("FontSize"), fontSize) & 0xFF), 8, 12);
    // Presence alone sets the flag; the value's content is not read.
    fontBold = key.valueExists(QStringLiteral("FontBold"));
    exportIndex = readClamped(key, QStringLiteral("ExportIndex"), exportIndex, 0, 2);
    // The stored value is a signed 32-bit integer whose bits pass unchanged into the unsigned
    // flags.
    flags = static_cast<std::uint32_t>(key.readInteger(QStringLiteral("Flags"), static_cast<qint32>(flags)));
    login = key.readString(QStringLiteral("Login"));
    // The plain-text password is read only when the caller asks for it.
    if (legacyPassword)
        *legacyPassword = key.readString(QStringLiteral("PassWord"));
    printFontBold = key.valueExists(QStringLiteral("Print_FontBold"));
    printFontSize = readClamped(key, QStringLiteral("Print_FontSize"), printFontSize, 30, 60);
    printLineIndent = readClamped(key, QStringLiteral("Print_LineIndert"), printLineIndent, 10, 100);
    printLeftRightIndent = readClamped(key, QStringLiteral("Print_LeftRightIndert"), printLeftRightIndent, 0, 100);
    printTopBottomIndent = readClamped(key, QStringLiteral("Print_TopBottomIndert"), printTopBottomIndent, 0, 100);
    readerAddress = readClamped(key, QStringLiteral("ReaderAddress"), readerAddress, 1, 127);
    readerNumber = readClamped(key, QStringLiteral("ReaderNumber"), readerNumber, 0, 2);
}

void DevtuneSettings::save(sardon::RegistryKey &key, const QString &programPath, bool keepLegacyPassword) const
{
    // Booleans go out as presence flags, matching load's valueExists tests; the bounds are written
    // as they stand, without load's minimums.
    key.writeInteger(QStringLiteral("Top"), bounds.top());
    key.writeInteger(QStringLiteral("Left"), bounds.left());
    key.writeInteger(QStringLiteral("Height"), bounds.height());
    key.writeInteger(QStringLiteral("Width"), bounds.width());
    key.writeInteger(QStringLiteral("LeftWidth"), leftWidth);
    key.writeInteger(QStringLiteral("FontSize"), fontSize);
    key.writePresenceFlag(QStringLiteral("FontBold"), fontBold);
    key.writeInteger(QStringLiteral("ExportIndex"), exportIndex);
    key.writeInteger(QStringLiteral("Flags"), static_cast<qint32>(flags));
    key.writeString(QStringLiteral("Login"), login);
    // The password lives in the keyring; a plain-text copy from an older
    // version is removed once the keyring holds it.
    if (!keepLegacyPassword)
        key.deleteValue(QStringLiteral("PassWord"));
    key.writePresenceFlag(QStringLiteral("Print_FontBold"), printFontBold);
    key.writeInteger(QStringLiteral("Print_FontSize"), printFontSize);
    key.writeInteger(QStringLiteral("Print_LineIndert"), printLineIndent);
    key.writeInteger(QStringLiteral("Print_LeftRightIndert"), printLeftRightIndent);
    key.writeInteger(QStringLiteral("Print_TopBottomIndert"), printTopBottomIndent);
    key.writeInteger(QStringLiteral("ReaderAddress"), readerAddress);
    key.writeInteger(QStringLiteral("ReaderNumber"), readerNumber);
    // MenuName and Path are written on every save; load never reads them back.
    key.writeString(QStringLiteral("MenuName"), kMenuName);
    key.writeString(QStringLiteral("Path"), programPath);
}

} // namespace sardon::devtune
