/*
 * Draws a sensor's graph into an image off screen and saves an image as BMP or PNG.
 * renderGraphPicture builds a graph widget with its series source over the given store, fixes both
 * of their clocks to the period's end and grabs the painted widget. saveGraphPicture encodes the
 * image in memory and then writes the file in one step.
 */
#include "sensorlog/ui/graph_picture.h"

#include "common/core/error.h"
#include "common/core/file_io.h"
#include "sensorlog/reports/report_files.h"
#include "sensorlog/widgets/UAcpGraphic.h"
#include "sensorlog/widgets/graph_series_source.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

namespace sardon::sensorlog {

QImage renderGraphPicture(TSensorRecords &store, std::uint8_t address, std::uint8_t loop, double begin, double end,
                          QSize size)
{
    TAcpGraphic graph;
    // The widget has to be shown for grab to paint it, and this attribute keeps it from appearing
    // on screen.
    graph.setAttribute(Qt::WA_DontShowOnScreen);
    TGraphSeriesSource source(&graph, &store);
    graph.resize(size);
    // Both clocks return the period's end, so the picture does not depend on when the export runs.
    graph.setClock([end] { return end; });
    source.setClock([end] { return end; });
    graph.SetSensor(address, loop);
    graph.SetPeriod(end, begin);
    graph.show();
    graph.Refresh();
    QImage image = graph.grab().toImage();
    graph.hide();
    return image;
}

void saveGraphPicture(const QImage &image, const QString &path)
{
    // The suffix is compared ignoring case, so ".BMP" gives BMP. Any other suffix, or none, gives
    // PNG.
    const QByteArray format = QFileInfo(path).suffix().compare(QStringLiteral("bmp"), Qt::CaseInsensitive) == 0
        ? QByteArray("BMP")
        : QByteArray("PNG");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // The image is encoded to memory first, so a failed encode never touches the file. A null
    // image, an encode failure or a nonzero result from the file replacement all throw the same
    // write error.
    if (image.isNull() || !writer.write(image) || io::replaceFileContents(path, bytes) != 0)
        throw Error(QStringLiteral("ExportPicture"), reports::writeErrorText(path));
}

} // namespace sardon::sensorlog
