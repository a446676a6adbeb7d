#pragma once
// The picture of a plan report: the plan drawn at its picture's size by the
// plan view's painter, with the objects the report shows in their palette
// colours. Layer order: zone outlines and link figures, the plan picture over
// them (its white is transparent), then loop detectors and device symbols.

#include "sitedoc/model/plan_model.h"
#include "sitedoc/planview/symbol_sheets.h"

#include <QImage>
#include <QString>

#include <cstdint>

namespace sardon::sitedoc::reports {

// Largest side of a plan image; a damaged picture size cannot ask for more.
inline constexpr int kMaxPlanImageSide = 16384;

class PlanImagePainter
{
public:
    // The symbol sheet of detectors ("sensors.bmp"); the large sheet lies beside it.
    explicit PlanImagePainter(const QString &symbolSheetPath);

    // The whole plan with the kinds the report sections include.
    QImage wholePlan(const TMapRec &plan, std::uint8_t sections, const PlanColors &colours);
    // Only the zone's outline and its loops.
    QImage zoneOnPlan(const TMapRec &plan, int zone, const PlanColors &colours);
    // The loops of the device's address, its placed readers and its symbol; an
    // additional device: only its own symbol.
    QImage deviceOnPlan(const TMapRec &plan, int device, const PlanColors &colours);

    // The 10 x 10 white square of a report without plan images.
    static QImage blankImage();

private:
    struct Selection;
    QImage paint(const TMapRec &plan, const Selection &selection);

    planview::SymbolSheets m_sheets;
    QImage m_canvas;
};

} // namespace sardon::sitedoc::reports
