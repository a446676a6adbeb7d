#include "plan_drawing.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <uemf.h>

#include <cstdlib>

namespace sitedoc::gen {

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
        painter.setFont(font);
        for (const PictureLabel &label : picture.labels)
            painter.drawText(label.x, label.y + kLabelHeight, QString::fromStdString(label.text));
    }
    return image.save(path, "BMP");
}

} // namespace sitedoc::gen
