#pragma once
// Plan pictures: "g" n ".emf" first, then "g" n ".bmp", else a blank bitmap.

#include "sitedoc/model/plan_model.h"

#include <QByteArray>
#include <QString>

namespace sardon::sitedoc {

inline constexpr int kBlankPictureSide = 20;

PlanPicture blankPlanPicture();

// Loads the picture of plan planIndex from the directory.
PlanPicture loadPlanPicture(const QString &directory, int planIndex);

// Checks that the bytes are a well-formed enhanced metafile (header record,
// signature, every record inside the file, ends with the end record) before any
// converter sees them.
bool isWellFormedMetafile(const QByteArray &emf);

// Size of a metafile picture in plan units: its frame (hundredths of a
// millimetre) at 96 pixels per inch, or its bounds when the frame is empty.
QSize metafileSize(const QByteArray &emf);

// Converts a well-formed metafile to SVG, drawn at the given size. Empty on failure.
QByteArray metafileToSvg(const QByteArray &emf, QSize size);

} // namespace sardon::sitedoc
