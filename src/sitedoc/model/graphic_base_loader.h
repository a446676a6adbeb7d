#pragma once
// Reads the workstation's graphic base: "ghbase.dat" and, per plan, the picture
// and the "m", "e", "y", "k" files, into the plans of a PlanModel.

#include "common/core/error.h"
#include "sitedoc/model/plan_model.h"

#include <QString>

#include <cstdint>

namespace sardon::sitedoc {

// A plan file that ended the loading: "LoadPlanData: Ошибка чтения файла " and its path.
class EGraphicBaseError : public sardon::Error
{
public:
    EGraphicBaseError(int failedPlan, const QString &path);
    int failedPlan() const { return m_failedPlan; }

private:
    int m_failedPlan;
};

// What a loading that succeeded left out.
struct GraphicBaseLoadReport
{
    // Route entries of "k" files not taken because the routes of the plan's
    // loops would have held more than four times the strokes or text of the
    // file: many loops of a damaged file may name one large entry, and copying
    // it to each of them would multiply the file's size in memory.
    std::int64_t routeEntriesSkipped = 0;
};

class GraphicBaseLoader
{
public:
    // The directory is taken as configured: it must end with a path separator.
    // Reads the plan count; <= 0 (or an unreadable index) empties the plan list.
    // Otherwise sizes the plan list and loads the pictures (a blank 20 x 20 bitmap
    // for each plan when pictures are not wanted). A damaged count cannot make
    // millions of plans: with plan files missing, the list ends one plan after
    // the highest plan file up to which at least half of them are present.
    static void LoadGraphicBaseIndex(PlanModel &model, const QString &directory, bool withPictures);

    // Reads the "m", "e", "y" and "k" files of every plan in turn. A missing or
    // short "m" file ends the loading (EGraphicBaseError); the plans before it
    // keep their data.
    static GraphicBaseLoadReport LoadPlanData(PlanModel &model, const QString &directory);

    // The per-file steps, public so that tests and tools can drive one file.
    static bool readPlanFile(TMapRec &plan, const QByteArray &bytes, std::int32_t &outsideLoopCount);
    static void readReaderFile(TMapRec &plan, const QByteArray &bytes);
    static void readOutsideLoopFile(TMapRec &plan, const QByteArray &bytes, std::int32_t outsideLoopCount);
    // Returns the number of route entries skipped for the file's size bound.
    static std::int64_t readExtensionFile(TMapRec &plan, const QByteArray &bytes);
};

} // namespace sardon::sitedoc
