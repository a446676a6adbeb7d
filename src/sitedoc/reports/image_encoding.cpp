/*
 * Encodes plan images to JPEG with libjpeg's compressor writing into memory, and to BMP through
 * Qt's image writer; every failure returns an empty array.
 */
#include "sitedoc/reports/image_encoding.h"

#include <QBuffer>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace sardon::sitedoc::reports {

namespace {

struct JpegError
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's default error exit ends the process; jumping back into encodeJpeg turns each
// compression error into an empty result.
void onJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError *>(info->err)->jump, 1);
}

// Keeps libjpeg warnings off standard error.
void quietJpegMessage(j_common_ptr) {}

} // namespace

QByteArray encodeJpeg(const QImage &image, int quality)
{
    if (image.isNull())
        return {};
    // 32-bit rows as they are (blue, green, red, unused bytes in memory): no
    // converted copy of a plan-sized image.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "32-bit pixels are read as B, G, R, X bytes");
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return {};

    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = onJpegError;
    error.manager.output_message = quietJpegMessage;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // Nothing with a destructor lives between setjmp and the compression calls.
    if (setjmp(error.jump)) {
        // Reached by longjmp from onJpegError: the compressor is released and whatever the memory
        // destination had allocated is freed.
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    // Four bytes per pixel in the extended BGRX colour space let libjpeg read the RGB32 rows
    // unchanged.
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    // Quality 0 becomes 1 and 120 becomes 99.
    jpeg_set_quality(&info, std::clamp(quality, 1, 99), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The encoded bytes are copied out before the malloc'd buffer is freed.
    QByteArray out(reinterpret_cast<const char *>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return out;
}

QByteArray encodeBmp(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // RGB888 has no alpha, so the saved bitmap has 24 bits per pixel.
    if (!image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP"))
        return {};
    return out;
}

} // namespace sardon::sitedoc::reports
