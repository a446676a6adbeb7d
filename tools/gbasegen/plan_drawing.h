#pragma once
// Plan pictures for generated bases: the same walls, lines and labels drawn as an
// enhanced metafile (through libUEMF) or as a bitmap.

#include "gbase_description.h"

#include <QString>

namespace sardon::sitedoc::gen {

bool writeMetafilePicture(const QString &path, const PictureSpec &picture);
// Needs a QGuiApplication for the labels' fonts.
bool writeBitmapPicture(const QString &path, const PictureSpec &picture);

// Our own symbol sheets "sensors.bmp" (10 x 10 detector cells, row 80 for colour
// mode, device cells from y = 100) and "sens15.bmp" (15 x 15 detector cells,
// row 120 for colour mode, device cells from y = 150), written into directory.
// Needs a QGuiApplication for the device letters.
bool writeSymbolSheets(const QString &directory);

} // namespace sardon::sitedoc::gen
