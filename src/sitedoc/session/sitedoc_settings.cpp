/*
 * Moves sitedoc's settings between the struct and a registry key. load() reads each value with its
 * own fallback and range check, and save() writes them in the form load() accepts, so a saved
 * state reads back as saved apart from the values save() blanks or removes. Alongside these are
 * the JPEG quality conversions, the plug-in's registration and the parsing of the masked server
 * address field.
 */
#include "sitedoc/session/sitedoc_settings.h"

#include "common/core/registry.h"
#include "sitedoc/model/plan_model.h"

#include <QStringList>

namespace sardon::sitedoc {

int JpegQuality::normalise(int stored)
{
    // Out-of-range values are pulled to fixed ones with their sign kept, and the sign is the
    // on/off state: 150 gives 60 and -200 gives -60. Zero has no sign, so it becomes -99, which is
    // off.
    if (stored > 100)
        return 60;
    if (stored < -100)
        return -60;
    if (stored == 0)
        return -99;
    return stored;
}

int JpegQuality::fromCompression(int position)
{
    // Position 30 gives quality 70. Positions of 100 and above give 1 rather than 0, so the
    // quality never reaches zero.
    return position >= 100 ? 1 : 100 - position;
}

void SitedocSettings::applyColoursTo(PlanModel &model) const
{
    model.planColors = planColors;
    model.reportRowColors = rowColors;
}

bool SitedocSettings::load(const sardon::RegistryKey &key, QString *storedProgramPassword,
                           QString *storedConsolePassword)
{
    if (!key.isValid())
        return false;
    // A stored side outside kMinWindowSide..kMaxWindowSide falls back to the default: a stored
    // width of 50 gives 740.
    const auto side = [&key](const char *name, int fallback) {
        const int v = key.readInteger(QString::fromLatin1(name), fallback);
        return v < kMinWindowSide || v > kMaxWindowSide ? fallback : v;
    };
    width = side("Wform", kDefaultWidth);
    height = side("Hform", kDefaultHeight);
    treeWidth = key.readInteger(QStringLiteral("pnwidth"), kDefaultTreeWidth);
    // Zero is accepted here, unlike for the window sides; only negative or oversized tree widths
    // fall back.
    if (treeWidth < 0 || treeWidth > kMaxWindowSide)
        treeWidth = kDefaultTreeWidth;
    toolPanel = key.readBool(QStringLiteral("pnvisio"), true);
    for (int i = 0; i <= PlanColors::kHighIndex; ++i)
        planColors.setColor(i, key.readInteger(QStringLiteral("plancl%1").arg(i), kPlanColorMissing) & 0xFFFFFF);
    for (int i = 0; i <= ReportRowColors::kHighIndex; ++i) {
        const int v = key.readInteger(QStringLiteral("tblcl%1").arg(i), kRowColorMissing);
        // A negative value is the off marker that save() writes (-1). A missing value reads as
        // kRowColorMissing, which is not negative, so a missing row colour comes back on and
        // white.
        if (v < 0)
            rowColors.setColor(i, 0xFFFFFF, false);
        else
            rowColors.setColor(i, v & 0xFFFFFF, true);
    }
    const QString path = key.readString(QStringLiteral("GPath"), basePath);
    // An empty stored path, which is what save() writes in network mode, leaves the current
    // basePath in place.
    if (!path.isEmpty())
        basePath = path;
    serverAddress = key.readString(QStringLiteral("GNetAdr"));
    fullReport = key.readBool(QStringLiteral("fullrep"), false);
    reportSections = static_cast<std::uint32_t>(key.readInteger(QStringLiteral("rfiltr"), qint32(reportbits::kAll)));
    // A missing value reads as kMissingValue (-40), which normalise leaves unchanged: JPEG off,
    // quality 40.
    jpeg = JpegQuality::normalise(key.readInteger(QStringLiteral("JPEGmain"), JpegQuality::kMissingValue));
    if (storedProgramPassword)
        *storedProgramPassword = key.readString(QStringLiteral("mainstr"));
    if (storedConsolePassword)
        *storedConsolePassword = key.readString(QStringLiteral("devstr"));
    return true;
}

void SitedocSettings::save(sardon::RegistryKey &key, bool keepConsoleValue) const
{
    key.writeInteger(QStringLiteral("Wform"), width);
    key.writeInteger(QStringLiteral("Hform"), height);
    key.writeInteger(QStringLiteral("pnwidth"), treeWidth);
    key.writeBool(QStringLiteral("pnvisio"), toolPanel);
    for (int i = 0; i <= PlanColors::kHighIndex; ++i)
        key.writeInteger(QStringLiteral("plancl%1").arg(i), planColors.color(i));
    for (int i = 0; i <= ReportRowColors::kHighIndex; ++i)
        key.writeInteger(QStringLiteral("tblcl%1").arg(i), rowColors.isOn(i) ? rowColors.storedColor(i) : -1);
    key.writeString(QStringLiteral("GPath"), networkMode() ? QString() : basePath);
    key.writeString(QStringLiteral("GNetAdr"), serverAddress);
    key.writeBool(QStringLiteral("fullrep"), fullReport);
    key.writeInteger(QStringLiteral("rfiltr"), static_cast<qint32>(reportSections));
    key.writeInteger(QStringLiteral("JPEGmain"), jpeg);
    key.writeString(QStringLiteral("mainstr"), programPasswordHash);
    if (!keepConsoleValue)
        key.deleteValue(QStringLiteral("devstr"));
}

void registerPlugin(sardon::Registry &registry, const QString &programPath)
{
    // Existence is read before the key is opened, so Path, MenuName and Start are all written only
    // when the key was absent before this call.
    const bool existed = registry.keyExists(kPluginKeyPath);
    sardon::RegistryKey key = registry.openKey(kPluginKeyPath, true);
    if (!key.isValid())
        return;
    if (!existed) {
        key.writeString(QStringLiteral("Path"), programPath);
        key.writeString(QStringLiteral("MenuName"), kPluginMenuName);
        key.writeString(QStringLiteral("Start"), QStringLiteral("No"));
    } else if (key.readString(QStringLiteral("Path")) != programPath) {
        key.writeString(QStringLiteral("Path"), programPath);
    }
}

} // namespace sardon::sitedoc

namespace sardon::sitedoc {

QString normaliseServerAddress(const QString &typed)
{
    const QStringList groups = typed.split(QLatin1Char('.'));
    const QString none = QStringLiteral("0.0.0.0");
    if (groups.size() != 4)
        return none;
    QStringList out;
    // Example: "192.168.  1. 10" splits into four groups, and their digits give 192.168.1.10.
    for (const QString &group : groups) {
        QString digits;
        for (const QChar c : group) {
            if (c.isDigit())
                digits += c;
            else if (c != QLatin1Char(' '))
                return none;
        }
        bool ok = false;
        const int value = digits.toInt(&ok);
        if (digits.isEmpty() || digits.size() > 3 || !ok || value > 255)
            return none;
        // QString::number drops leading zeros, so a group typed as "010" is written as 10.
        out << QString::number(value);
    }
    return out.join(QLatin1Char('.'));
}

} // namespace sardon::sitedoc
