/*
 * Produces the picture of a plan by trying three sources in turn: the metafile, then a BMP bitmap,
 * then a blank white square. The metafile path checks the record chain, sizes the picture and
 * converts it to SVG behind a renderer, in that order. A failure at any step leaves the picture
 * untouched, so the next source is tried.
 */
#include "sitedoc/model/plan_picture_loader.h"

#include "common/core/byte_io.h"
#include "sitedoc/model/gbase_layout.h"

#include <QFile>
#include <QSvgRenderer>

#include <emf2svg.h>

#include <cstdlib>

namespace sardon::sitedoc {

namespace {
// Record types of the header record and of the end record; the first record of the file must be
// the header.
constexpr std::uint32_t kEmrHeader = 1;
constexpr std::uint32_t kEmrEof = 14;
constexpr std::uint32_t kEmfSignature = 0x464D4520;   // " EMF"
constexpr std::size_t kEmfHeaderMinSize = 88;
constexpr double kHundredthMmPerInch = 2540.0;
constexpr double kPixelsPerInch = 96.0;
} // namespace

PlanPicture blankPlanPicture()
{
    PlanPicture picture;
    // A white RGB32 square with no SVG; its size is taken from the bitmap.
    picture.bitmap = QImage(kBlankPictureSide, kBlankPictureSide, QImage::Format_RGB32);
    picture.bitmap.fill(Qt::white);
    picture.size = picture.bitmap.size();
    return picture;
}

bool isWellFormedMetafile(const QByteArray &emf)
{
    io::ByteReader r(emf);
    if (emf.size() < static_cast<qsizetype>(kEmfHeaderMinSize) || r.uint32() != kEmrHeader)
        return false;
    const std::uint32_t headerSize = r.uint32();
    r.seek(40);
    if (headerSize < kEmfHeaderMinSize || r.uint32() != kEmfSignature)
        return false;
    std::size_t pos = 0;
    // Walks the chain from offset 0, each record's size leading to the next. A 100-byte header
    // followed by an end record at 100 passes. A size below 8, not a multiple of 4, or running
    // past the end fails, and so does a chain that runs out without an end record.
    while (pos + 8 <= r.size()) {
        r.seek(pos);
        const std::uint32_t type = r.uint32();
        const std::uint32_t size = r.uint32();
        if (size < 8 || size % 4 != 0 || size > r.size() - pos)
            return false;
        if (type == kEmrEof)
            return true;
        pos += size;
    }
    return false;
}

QSize metafileSize(const QByteArray &emf)
{
    io::ByteReader r(emf);
    r.seek(8);
    // Reads the bounds (device units) and then the frame (hundredths of a millimetre), which
    // follow the 8-byte record head.
    const std::int32_t bl = r.int32(), bt = r.int32(), br = r.int32(), bb = r.int32();
    const std::int32_t fl = r.int32(), ft = r.int32(), fr = r.int32(), fb = r.int32();
    const auto toPixels = [](std::int64_t hundredthMm) {
        return static_cast<int>(hundredthMm * kPixelsPerInch / kHundredthMmPerInch + 0.5);
    };
    // A frame 21000 wide gives 21000 * 96 / 2540 + 0.5, about 794 pixels. If the frame is empty,
    // inclusive bounds 0..799 give 800.
    QSize size(toPixels(std::int64_t(fr) - fl), toPixels(std::int64_t(fb) - ft));
    if (size.width() <= 0 || size.height() <= 0)
        size = QSize(static_cast<int>(std::int64_t(br) - bl + 1), static_cast<int>(std::int64_t(bb) - bt + 1));
    return size.isValid() && !size.isEmpty() ? size : QSize();
}

QByteArray metafileToSvg(const QByteArray &emf, QSize size)
{
    generatorOptions options{};
    char nameSpace[] = "";
    options.nameSpace = nameSpace;
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    options.imgWidth = size.width();
    options.imgHeight = size.height();
    QByteArray input = emf;   // the converter takes a mutable buffer
    char *out = nullptr;
    size_t outLength = 0;
    const int ok = emf2svg(input.data(), static_cast<size_t>(input.size()), &out, &outLength, &options);
    QByteArray svg;
    if (ok && out)
        svg = QByteArray(out, static_cast<qsizetype>(outLength));
    // Freed on every path, after the converter's output has been copied into the result.
    std::free(out);
    return svg;
}

namespace {

bool loadMetafile(const QString &path, PlanPicture &picture)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray emf = file.readAll();
    if (!isWellFormedMetafile(emf))
        return false;
    const QSize size = metafileSize(emf);
    if (!size.isValid())
        return false;
    QByteArray svg = metafileToSvg(emf, size);
    auto renderer = std::make_shared<QSvgRenderer>(svg);
    if (svg.isEmpty() || !renderer->isValid())
        return false;
    picture.isMetafile = true;
    picture.bitmap = QImage();
    picture.svg = std::move(svg);
    picture.metafile = std::move(renderer);
    picture.size = size;
    return true;
}

} // namespace

PlanPicture loadPlanPicture(const QString &directory, int planIndex)
{
    PlanPicture picture;
    // A damaged metafile falls back to the bitmap, then to the blank picture.
    if (loadMetafile(directory + gbase::planFileName('g', planIndex, ".emf"), picture))
        return picture;
    QImage bitmap;
    if (bitmap.load(directory + gbase::planFileName('g', planIndex, ".bmp"), "BMP")) {
        picture.bitmap = std::move(bitmap);
        picture.size = picture.bitmap.size();
        return picture;
    }
    return blankPlanPicture();
}

} // namespace sardon::sitedoc
