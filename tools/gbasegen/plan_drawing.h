#pragma once
// Plan pictures for generated bases: the same walls, lines and labels drawn as an
// enhanced metafile (through libUEMF) or as a bitmap.

#include "gbase_description.h"

#include <QString>

namespace sitedoc::gen {

bool writeMetafilePicture(const QString &path, const PictureSpec &picture);
// Needs a QGuiApplication for the labels' fonts.
bool writeBitmapPicture(const QString &path, const PictureSpec &picture);

} // namespace sitedoc::gen
