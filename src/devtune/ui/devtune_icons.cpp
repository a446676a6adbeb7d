/*
 * Draws the program's 16-pixel tree icons with QPainter and hands them out by index. build() first
 * checks the index range kept for the device line, where the table entry supplies the box colour
 * and letter. Otherwise it handles one of the fixed kinds: other device, root, the parameter
 * kinds, key, console and the two folder states. icon() builds each index once and keeps it in a
 * static cache. deviceTypeIndex() turns a device type name into such an index.
 */
#include "devtune/ui/devtune_icons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace sardon::devtune::icons {
namespace {

// Every pixmap here is kSize by kSize pixels.
constexpr int kSize = 16;

struct DeviceType
{
    // Matched exactly against type names by deviceTypeIndex().
    const char *name;
    const char *glyph;  // one letter drawn on the icon
    // Written as 0xRRGGBB and turned into a colour by QColor::fromRgb.
    QRgb colour;
};

// Our device line. The glyph names the family: С controllers of alarm loops,
// К access controllers, Р relay blocks, П power and interfaces, И indication.
const DeviceType kDeviceLine[kDeviceLineSize] = {
    {"СК-20", "С", 0xC62828}, {"СК-10", "С", 0xD84315}, {"СК-4", "С", 0xEF6C00},
    {"КДА-2", "К", 0x2E7D32}, {"КДА-1", "К", 0x558B2F}, {"БРИ-8", "Р", 0x1565C0},
    {"БРИ-4", "Р", 0x1E88E5}, {"ИСП-1", "П", 0x6A1B9A}, {"ПИ-485", "П", 0x8E24AA},
    {"УОП-3", "Р", 0x00838F}, {"ПКУ-16", "И", 0x37474F}, {"МАЛ-1", "С", 0xAD1457},
    {"МАЛ-2", "С", 0xC2185B}, {"ТКЛ-1", "К", 0x4E342E}, {"СЗУ-1", "И", 0xF9A825},
    {"ДПУ-8", "И", 0x5D4037}, {"УСК-2", "К", 0x00695C},
};

// Checked before the table lookup, so this name always maps to the console icon.
const QString kConsoleType = QStringLiteral("R7700");

QPixmap canvas()
{
    QPixmap pm(kSize, kSize);
    // Filled transparent so only the drawn shapes show in the tree.
    pm.fill(Qt::transparent);
    return pm;
}

QPixmap deviceBox(QColor colour, const QString &glyph)
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(140));
    p.setBrush(colour);
    // With antialiasing on, the half-pixel offsets centre the 1-pixel outline on pixel rows and
    // columns so it stays sharp.
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The glyph is centred over the whole canvas rather than just the box.
    p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, glyph);
    return pm;
}

// The outlined body the equipment icons start from.
void drawBody(QPainter &p, QColor fill, const QRect &body)
{
    // The dark pen stays set after return, and callers draw their later lines with it.
    p.setPen(QColor(0x263238));
    p.setBrush(fill);
    p.drawRect(body);
}

QPixmap rootIcon()
{
    // A workstation: screen on a stand.
    QPixmap pm = canvas();
    QPainter p(&pm);
    drawBody(p, QColor(0x90CAF9), QRect(1, 2, 13, 9));
    // The stand's two lines use the pen left by drawBody().
    p.drawLine(8, 12, 8, 13);
    p.drawLine(4, 14, 12, 14);
    return pm;
}

QPixmap consoleIcon()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    drawBody(p, QColor(0xECEFF1), QRect(1, 1, 13, 13));
    p.setBrush(QColor(0xC62828));
    p.drawRect(3, 3, 9, 4);
    // With no pen, the three keys are plain filled 2-by-2 squares at x = 3, 6 and 9.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x455A64));
    for (int i = 0; i < 3; ++i)
        p.drawRect(3 + i * 3, 9, 2, 2);
    return pm;
}

QPixmap groupIcon(bool open)
{
    // A folder, lid raised when expanded.
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x8D6E00));
    p.setBrush(QColor(0xFFCA28));
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    p.drawRect(QRectF(1.5, 2.5, 5, 2));
    // The open state draws the lighter lid over the lower part of the folder.
    if (open) {
        p.setBrush(QColor(0xFFE082));
        QPolygonF lid({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)});
        p.drawPolygon(lid);
    }
    return pm;
}

QPixmap keyIcon()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x8D6E00), 2);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1.5, 4.5, 6, 6));
    p.drawLine(QPointF(7.5, 7.5), QPointF(14.5, 7.5));
    p.drawLine(QPointF(12.5, 7.5), QPointF(12.5, 11));
    p.drawLine(QPointF(14.5, 7.5), QPointF(14.5, 10));
    return pm;
}

QPixmap parameterIcon(const QString &glyph, QColor colour)
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setPen(colour.darker(130));
    p.setBrush(colour.lighter(170));
    p.drawRect(1, 3, 13, 10);
    QFont f = p.font();
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour.darker(150));
    p.drawText(QRect(1, 3, 14, 11), Qt::AlignCenter, glyph);
    return pm;
}

QIcon build(int index)
{
    // For example, index kFirstDeviceType + 3 takes the fourth table entry.
    if (index >= kFirstDeviceType && index < kFirstDeviceType + kDeviceLineSize) {
        const DeviceType &t = kDeviceLine[index - kFirstDeviceType];
        return QIcon(deviceBox(QColor::fromRgb(t.colour), QString::fromUtf8(t.glyph)));
    }
    switch (index) {
    case kOtherDevice: return QIcon(deviceBox(QColor(0x78909C), QStringLiteral("?")));
    case kRoot: return QIcon(rootIcon());
    case kNumber: return QIcon(parameterIcon(QStringLiteral("12"), QColor(0x1565C0)));
    case kSet: return QIcon(parameterIcon(QStringLiteral("≡"), QColor(0x2E7D32)));
    case kText: return QIcon(parameterIcon(QStringLiteral("Аб"), QColor(0x6A1B9A)));
    case kBit: return QIcon(parameterIcon(QStringLiteral("✓"), QColor(0xC62828)));
    case kKey: return QIcon(keyIcon());
    case kConsole: return QIcon(consoleIcon());
    case kGroupCollapsed: return QIcon(groupIcon(false));
    case kGroupExpanded: return QIcon(groupIcon(true));
    // Any other index gives a null icon, which icon() still caches.
    default: return {};
    }
}

} // namespace

const QStringList &deviceLineTypeNames()
{
    // Built once on first use, in table order, so each name's position equals its table index.
    static const QStringList names = [] {
        QStringList list;
        for (const DeviceType &t : kDeviceLine)
            list << QString::fromUtf8(t.name);
        return list;
    }();
    return names;
}

int deviceTypeIndex(const QString &typeName)
{
    if (typeName == kConsoleType)
        return kConsole;
    const qsizetype i = deviceLineTypeNames().indexOf(typeName);
    // For example, a name at position 2 gives kFirstDeviceType + 2, and a name not in the table
    // gives kOtherDevice.
    return i >= 0 ? kFirstDeviceType + int(i) : kOtherDevice;
}

QIcon printerIcon()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    // The incoming sheet is drawn first so the body drawn next covers its lower part.
    drawBody(p, Qt::white, QRect(4, 1, 8, 5));          // the sheet going in
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x263238));
    p.setBrush(QColor(0x90A4AE));
    p.drawRoundedRect(QRectF(0.5, 5.5, 15, 6), 1.5, 1.5);  // the body
    // Smoothing is turned off so the integer-coordinate rectangles and lines below land on whole
    // pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    drawBody(p, Qt::white, QRect(3, 9, 10, 6));          // the printed sheet
    p.setPen(QColor(0x546E7A));
    p.drawLine(5, 11, 11, 11);
    p.drawLine(5, 13, 9, 13);
    p.setPen(QColor(0x43A047));
    p.drawPoint(13, 7);                                   // the ready light
    return QIcon(pm);
}

QIcon icon(int index)
{
    // Each index is built at most once; later calls return the stored QIcon.
    static QHash<int, QIcon> cache;
    auto it = cache.find(index);
    if (it == cache.end())
        it = cache.insert(index, build(index));
    return *it;
}

} // namespace sardon::devtune::icons
