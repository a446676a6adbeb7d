#pragma once
// The graph as a picture file: the window's graph as it is shown, or a graph
// of a sensor's period drawn off screen for the command line.

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

namespace sardon::sensorlog {

class TSensorRecords;

// The graph of a sensor's period, drawn the way the window draws it.
QImage renderGraphPicture(TSensorRecords &store, std::uint8_t address, std::uint8_t loop, double begin, double end,
                          QSize size = QSize(1000, 500));

// Writes the picture as PNG or BMP (by the path's suffix), complete or not at
// all; throws sardon::Error with "Ошибка записи в файл \"NAME\"".
void saveGraphPicture(const QImage &image, const QString &path);

} // namespace sardon::sensorlog
