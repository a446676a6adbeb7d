#include "plan_drawing.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <uemf.h>

#include <cstdlib>

namespace sardon::sitedoc::gen {

namespace {

constexpr double kPixelsPerInch = 96.0;
constexpr int kLabelHeight = 14;

U_RECTL rectl(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
{
    U_RECTL rc;
    rc.left = l;
    rc.top = t;
    rc.right = r;
    rc.bottom = b;
    return rc;
}

// Owns the libUEMF tracking state; every record is appended with U_REC_FREE.
class MetafileBuilder
{
public:
    bool start(const QString &path)
    {
        const QByteArray name = path.toLocal8Bit();
        return emf_start(name.constData(), 1 << 16, 1 << 14, &m_track) == 0
               && emf_htable_create(128, 128, &m_handles) == 0;
    }
    ~MetafileBuilder()
    {
        if (m_track)
            emf_free(&m_track);
        if (m_handles)
            emf_htable_free(&m_handles);
    }
    bool add(char *record)
    {
        if (!record)
            m_ok = false;
        else if (emf_append(reinterpret_cast<U_ENHMETARECORD *>(record), m_track, U_REC_FREE) != 0)
            m_ok = false;
        return m_ok;
    }
    EMFHANDLES *handles() { return m_handles; }
    EMFTRACK *track() { return m_track; }
    bool finish() { return m_ok && emf_finish(m_track, m_handles) == 0; }

private:
    EMFTRACK *m_track = nullptr;
    EMFHANDLES *m_handles = nullptr;
    bool m_ok = true;
};

} // namespace

bool writeMetafilePicture(const QString &path, const PictureSpec &picture)
{
    MetafileBuilder emf;
    if (!emf.start(path))
        return false;
    const int w = picture.width;
    const int h = picture.height;
    const auto mm = [](int px) { return static_cast<std::int32_t>(px * 25.4 / kPixelsPerInch + 0.5); };
    const auto hundredthMm = [](int px) { return static_cast<std::int32_t>(px * 2540.0 / kPixelsPerInch + 0.5); };

    size_t descLength = 0;
    uint16_t *description = U_Utf8ToUtf16le("gbasegen\0plan\0", 15, &descLength);
    emf.add(U_EMRHEADER_set(rectl(0, 0, w - 1, h - 1), rectl(0, 0, hundredthMm(w), hundredthMm(h)), nullptr,
                            static_cast<U_CBSTR>(descLength), description, sizel_set(w, h), sizel_set(mm(w), mm(h)), 0));
    std::free(description);
    emf.add(U_EMRSETBKMODE_set(U_TRANSPARENT));

    uint32_t pen = 0;
    emf.add(createpen_set(&pen, emf.handles(), logpen_set(U_PS_SOLID, U_POINT{2, 2}, colorref3_set(0, 0, 0))));
    emf.add(selectobject_set(pen, emf.handles()));
    emf.add(U_EMRSELECTOBJECT_set(U_NULL_BRUSH));
    for (const Rect16 &r : picture.rooms)
        emf.add(U_EMRRECTANGLE_set(rectl(r.x1, r.y1, r.x2, r.y2)));
    for (const Rect16 &l : picture.lines) {
        emf.add(U_EMRMOVETOEX_set(point32_set(l.x1, l.y1)));
        emf.add(U_EMRLINETO_set(point32_set(l.x2, l.y2)));
    }

    if (!picture.labels.empty()) {
        uint16_t *face = U_Utf8ToUtf16le("Arial", 0, nullptr);
        const U_LOGFONT lf = logfont_set(-kLabelHeight, 0, 0, 0, U_FW_NORMAL, 0, 0, 0, U_RUSSIAN_CHARSET,
                                         U_OUT_DEFAULT_PRECIS, U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY,
                                         U_DEFAULT_PITCH, face);
        U_LOGFONT_PANOSE elfw = logfont_panose_set(lf, face, nullptr, 0, U_PAN_ALL1);
        std::free(face);
        uint32_t font = 0;
        emf.add(extcreatefontindirectw_set(&font, emf.handles(), nullptr, reinterpret_cast<const char *>(&elfw)));
        emf.add(selectobject_set(font, emf.handles()));
        emf.add(U_EMRSETTEXTCOLOR_set(colorref3_set(0, 0, 0)));
        emf.add(U_EMRSETTEXTALIGN_set(U_TA_TOP));
        for (const PictureLabel &label : picture.labels) {
            size_t length = 0;
            uint16_t *text = U_Utf8ToUtf16le(label.text.c_str(), 0, &length);
            if (!text || length == 0) {
                std::free(text);
                continue;
            }
            uint32_t *dx = dx_set(-kLabelHeight, U_FW_NORMAL, static_cast<uint32_t>(length));
            char *emrtext = emrtext_set(point32_set(label.x, label.y), static_cast<U_NUM_STR>(length), 2, text,
                                        U_ETO_NONE, U_RCL_DEF, dx);
            emf.add(U_EMREXTTEXTOUTW_set(U_RCL_DEF, U_GM_COMPATIBLE, 1.0f, 1.0f, reinterpret_cast<PU_EMRTEXT>(emrtext)));
            std::free(emrtext);
            std::free(dx);
            std::free(text);
        }
    }
    emf.add(U_EMREOF_set(0, nullptr, emf.track()));
    return emf.finish();
}

bool writeBitmapPicture(const QString &path, const PictureSpec &picture)
{
    QImage image(picture.width, picture.height, QImage::Format_RGB888);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(Qt::NoBrush);
        for (const Rect16 &r : picture.rooms)
            painter.drawRect(QRect(QPoint(r.x1, r.y1), QPoint(r.x2, r.y2)));
        for (const Rect16 &l : picture.lines)
            painter.drawLine(l.x1, l.y1, l.x2, l.y2);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(kLabelHeight);
        // Pure black on white, as the plan view draws pictures with white transparent:
        // smoothed edges would show as a pale halo over the zone fills.
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        for (const PictureLabel &label : picture.labels)
            painter.drawText(label.x, label.y + kLabelHeight, QString::fromStdString(label.text));
    }
    return image.save(path, "BMP");
}

namespace {

// One detector symbol: its outline (kind % 4: circle, square, triangle, diamond)
// and its inside ((kind / 4) % 4: hollow, filled, dot, bar) follow the kind, so
// that neighbouring kinds are told apart on the plan.
void drawDetector(QPainter &p, int x, int y, int cell, int kind, const QColor &ink, const QColor &paper)
{
    const QRect r(x + 1, y + 1, cell - 3, cell - 3);
    QPolygon outline;
    switch (kind % 4) {
    case 0: break;
    case 1: outline = QPolygon(QRect(r.topLeft(), r.size() - QSize(1, 1))); break;
    case 2: outline = QPolygon({r.bottomLeft(), QPoint(r.center().x(), r.top()), r.bottomRight()}); break;
    default: outline = QPolygon({QPoint(r.center().x(), r.top()), QPoint(r.right(), r.center().y()),
                                 QPoint(r.center().x(), r.bottom()), QPoint(r.left(), r.center().y())});
    }
    const int inside = (kind / 4) % 4;
    auto shape = [&] {
        if (kind % 4 == 0)
            p.drawEllipse(r);
        else
            p.drawPolygon(outline);
    };
    p.setPen(QPen(ink, 1));
    p.setBrush(paper);
    shape();
    const QPoint c = r.center();
    if (inside == 1) {
        // The same shape, smaller and filled.
        p.save();
        p.translate(c);
        p.scale(0.5, 0.5);
        p.translate(-c);
        p.setBrush(ink);
        shape();
        p.restore();
    } else if (inside == 2)
        p.fillRect(QRect(c.x() - cell / 10, c.y() - cell / 10 + (kind % 4 == 2 ? 1 : 0), cell / 5 + 1, cell / 5 + 1), ink);
    else if (inside == 3)
        p.drawLine(r.left() + 2, c.y() + 1, r.right() - 2, c.y() + 1);
}

// Letters of the device cells, one per column: panel, controller, (reader), power
// supply, then others, so that every placed device kind shows its own symbol. The
// large sheet starts with the console.
const QString kDeviceLetters = QStringLiteral("ПК БИУСТЗВДЛМНОФХЦЧШЭЮЯАГЕЖ");
const QString kLargeDeviceLetters = QStringLiteral("ЦА ГЕЖЭЮЯПКБИУСТЗВДЛМНОФХЧШ");
constexpr int kReaderColumn = 2;

// A device cell: a box with the column's letter; the reader column holds a card
// reader (a slot and a light) in its top-left quarter, as readers are placed
// from half-size cells.
void drawDevice(QPainter &p, const QRect &cell, int column, const QColor &ink, const QColor &paper, bool large)
{
    p.fillRect(cell, paper);
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::NoBrush);
    if (column % kDeviceLetters.size() == kReaderColumn) {
        const int half = cell.width() / 2;
        const QRect r(cell.topLeft(), QSize(half, half));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.drawLine(r.left() + 2, r.top() + 2, r.left() + 2, r.bottom() - 2);
        p.fillRect(QRect(r.right() - 3, r.top() + 2, 2, 2), ink);
        return;
    }
    p.drawRect(cell.adjusted(0, 0, -1, -1));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(large ? 20 : 14);
    font.setBold(true);
    // Two colours only: the view tints the cell by exclusive-or.
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    const QString &letters = large ? kLargeDeviceLetters : kDeviceLetters;
    p.drawText(cell, Qt::AlignCenter, letters.mid(column % letters.size(), 1));
}

// Device cells: four state rows below each other. The first row is the one
// the colour mode copies and then tints by exclusive-or with the device's
// colour, so it is drawn white on black: the tint becomes the cell's colour.
void drawDevices(QPainter &p, int top, int cell, int count)
{
    const QColor states[] = {QColor(0, 0, 0), QColor(0, 200, 0), QColor(255, 60, 60), QColor(255, 200, 0)};
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < count; ++i)
            drawDevice(p, QRect(i * cell, top + row * cell, cell, cell), i, row == 0 ? Qt::white : Qt::black,
                       states[row], cell > 20);
}

bool writeSheet(const QString &path, int width, int height, int cell, int colourRow, int deviceTop, int deviceCell)
{
    QImage sheet(width, height, QImage::Format_RGB888);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    // Rows of states above the colour-mode row, each in its own tint.
    for (int row = 0; row * cell < colourRow; ++row) {
        const QColor tint = QColor::fromHsv((row * 47) % 360, 160, 230);
        for (int kind = 0; kind * cell < width; ++kind)
            drawDetector(p, kind * cell, row * cell, cell, kind, Qt::black, tint);
    }
    // The colour-mode row is tinted by exclusive-or with the loop's colour: white
    // on black, so that the cell takes the loop's colour and the symbol its opposite.
    p.fillRect(QRect(0, colourRow, width, cell), Qt::black);
    for (int kind = 0; kind * cell < width; ++kind)
        drawDetector(p, kind * cell, colourRow, cell, kind, Qt::white, Qt::black);
    drawDevices(p, deviceTop, deviceCell, width / deviceCell);
    p.end();
    return sheet.save(path, "BMP");
}

} // namespace

bool writeSymbolSheets(const QString &directory)
{
    const QString dir = directory.endsWith(QLatin1Char('/')) ? directory : directory + QLatin1Char('/');
    return writeSheet(dir + QStringLiteral("sensors.bmp"), 1000, 180, 10, 80, 100, 20)
           && writeSheet(dir + QStringLiteral("sens15.bmp"), 2400, 270, 15, 120, 150, 30);
}

} // namespace sardon::sitedoc::gen
