#pragma once
// Reads the workstation's graphic base: "ghbase.dat" and, per plan, the picture
// and the "m", "e", "y", "k" files, into the plans of a PlanModel.

#include "sitedoc/model/plan_model.h"

#include <QString>

namespace sardon::sitedoc {

struct GraphicBaseLoadResult
{
    bool ok = true;
    int failedPlan = -1;    // the plan whose "m" file ended the loading
    QString error;          // operation name, ": " and the reason
};

class GraphicBaseLoader
{
public:
    // The directory is taken as configured: it must end with a path separator.
    // Reads the plan count; <= 0 (or an unreadable index) empties the plan list.
    // Otherwise sizes the plan list and loads the pictures (a blank 20 x 20 bitmap
    // for each plan when pictures are not wanted).
    static void LoadGraphicBaseIndex(PlanModel &model, const QString &directory, bool withPictures);

    // Reads the "m", "e", "y" and "k" files of every plan in turn. A missing or
    // short "m" file ends the loading; the plans before it keep their data.
    static GraphicBaseLoadResult LoadPlanData(PlanModel &model, const QString &directory);

    // The per-file steps, public so that tests and tools can drive one file.
    static bool readPlanFile(TMapRec &plan, const QByteArray &bytes, std::int32_t &outsideLoopCount);
    static void readReaderFile(TMapRec &plan, const QByteArray &bytes);
    static void readOutsideLoopFile(TMapRec &plan, const QByteArray &bytes, std::int32_t outsideLoopCount);
    static void readExtensionFile(TMapRec &plan, const QByteArray &bytes);
};

} // namespace sardon::sitedoc
