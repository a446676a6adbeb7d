#pragma once
// Plan images as files: JPEG through libjpeg with the quality as configured,
// or a Windows bitmap.

#include <QByteArray>
#include <QImage>

namespace sardon::sitedoc::reports {

// Quality 1..99 (values outside are brought to the nearest end). Empty on failure.
QByteArray encodeJpeg(const QImage &image, int quality);
// A 24-bit Windows bitmap. Empty on failure.
QByteArray encodeBmp(const QImage &image);

} // namespace sardon::sitedoc::reports
