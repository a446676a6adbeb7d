/*
 * Turns an installation XML text into an InstallationFixture: the installation's name, the
 * database state, operators with their comma-separated rights, stored events kept as whole XML,
 * and the device section, which DeviceCatalog reads for itself. The full text is kept as well, so
 * other services can parse their own sections from it later. load adds a size-bounded file read
 * and puts the path into any error. LargeInstallation builds a synthetic device list from the
 * models that a base fixture describes.
 */
#include "installation_fixture.h"

#include <algorithm>

#include "common/core/error.h"
#include "common/xml/USimpleXMLParser.h"
#include "common/core/file_io.h"
#include "common/core/program_folders.h"
#include "xml_text.h"

#include <QFile>
#include <QFileInfo>

namespace sardon::sim {

namespace {

// Splits on commas, trims spaces around each item and drops empty items; for example " a, ,b "
// gives {"a","b"}, and an empty text gives no items.
std::vector<std::string> splitList(const std::string &text)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    // Using <= lets the item after the last comma be read; the npos check below is what ends the
    // loop.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        std::string item = text.substr(start, end - start);
        // An all-space item becomes empty here, because erase(0, npos) clears it; the next line's
        // npos + 1 wraps to 0, so that erase changes nothing.
        item.erase(0, item.find_first_not_of(' '));
        item.erase(item.find_last_not_of(' ') + 1);
        if (!item.empty())
            items.push_back(item);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return items;
}

} // namespace

InstallationFixture InstallationFixture::fromText(std::string text)
{
    TSimpleXMLParser parser;
    if (!parser.Parse(text))
        throw Error({}, QStringLiteral("Файл установки не разобран (позиция %1)").arg(parser.Position()));
    if (parser.TagName() != "Установка")
        throw Error(QStringLiteral("Файл установки"), QStringLiteral("корневой элемент должен быть \"Установка\""));
    InstallationFixture fixture;
    fixture.name = UnescapeXML(parser.Attribute("название"));

    // Without a Сервер element the default true stays; any attribute value other than "не
    // загружена" counts as loaded.
    if (parser.Select("/Сервер"))
        fixture.databaseLoaded = parser.Attribute("база") != "не загружена";

    const int operators = parser.Count("/Операторы/Оператор");
    for (int i = 0; i < operators; ++i) {
        parser.Select("/Операторы/Оператор[" + std::to_string(i) + "]");
        fixture.operators.push_back({UnescapeXML(parser.Attribute("имя")), UnescapeXML(parser.Attribute("пароль")),
                                     splitList(UnescapeXML(parser.Attribute("права")))});
    }

    const int events = parser.Count("/События/*");
    for (int i = 0; i < events; ++i) {
        parser.Select("/События/*[" + std::to_string(i) + "]");
        // Each child of События is kept as its complete outer XML, in document order.
        fixture.storedEvents.push_back(parser.OuterXMLOf(parser.Current(), true));
    }
    fixture.devices.read(parser);
    // Kept whole because KeyService parses this text again for its Ключи section.
    fixture.text = std::move(text);
    return fixture;
}

InstallationFixture InstallationFixture::load(const QString &path)
{
    // Read with a bound: a path naming a device or a pipe without end
    // (/dev/zero) is refused instead of filling memory.
    QByteArray bytes;
    switch (io::readWholeFile(path, bytes, static_cast<qint64>(kMaxFileBytes))) {
    case io::ReadStatus::Ok:
        break;
    case io::ReadStatus::TooLarge:
        // Shifting by 20 turns bytes into megabytes: 64 << 20 >> 20 gives 64.
        throw Error({}, QStringLiteral("Файл установки слишком велик (больше %1 МБ): %2").arg(kMaxFileBytes >> 20).arg(path));
    default:
        throw Error({}, QStringLiteral("Файл установки не прочитан: %1").arg(path));
    }
    try {
        return fromText(bytes.toStdString());
    } catch (const Error &e) {
        // Name the file: the message may reach someone who started several.
        throw Error(path, e.message());
    }
}

QString InstallationFixture::defaultPath()
{
    const QString data = sardon::dataFolder();
    if (data.isEmpty())
        return {};
    const QString path = data + QStringLiteral("/demo/installation.xml");
    // Returns an empty string when the file is absent, so callers need to check only isEmpty.
    return QFileInfo::exists(path) ? path : QString();
}

const FixtureOperator *InstallationFixture::findOperator(std::string_view login) const
{
    // Linear scan; if two operators share a login, the first one wins.
    for (const auto &op : operators)
        if (op.login == login)
            return &op;
    return nullptr;
}

InstallationFixture LargeInstallation(InstallationFixture base, int count)
{
    std::vector<std::string> types;
    for (const auto &[type, model] : base.devices.models)
        types.push_back(type);
    base.devices.devices.clear();
    // With no described models the result has no devices at all, whatever count is.
    if (types.empty())
        return base;
    // Example: count 300 is clamped to 255 devices at addresses 1..255; with types {A,B}, address
    // 1 gets A, address 2 gets B, address 3 gets A.
    for (int i = 0; i < std::clamp(count, 0, 255); ++i) {
        FixtureDevice device;
        device.address = i + 1;
        device.type = types[static_cast<std::size_t>(i) % types.size()];
        device.version = "1.00";
        // The at() lookup cannot miss, since every type in the list was taken from models.
        device.values = base.devices.models.at(device.type).defaults;
        base.devices.devices.push_back(std::move(device));
    }
    return base;
}

} // namespace sardon::sim
