/*
 * Turns a tree node into a report target and writes that report. run() makes the report folder,
 * which is either the fixed output folder or the dated folder under the report root, and hands it
 * to runIn. runIn picks the file and image names, writes the plan images and builds a
 * ReportElements over the shared ReportState and an optional workbook. It then calls the
 * ReportBuilder operation for the target's kind and finally saves the workbook. runAll makes the
 * folder once and runs three reports into it, catching each report's sardon::Error so the next one
 * still runs. The optional clock in the settings supplies both the folder's date and the time
 * stamp in file names.
 */
#include "sitedoc/reports/report_run.h"

#include "sitedoc/reports/image_encoding.h"
#include "sitedoc/reports/logging.h"
#include "sitedoc/reports/plan_image.h"
#include "sitedoc/reports/report_builder.h"
#include "sitedoc/reports/report_files.h"
#include "sitedoc/reports/xlsx_sheet.h"

#include "common/core/error.h"
#include "sitedoc/model/node_kind.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <memory>

namespace sardon::sitedoc::reports {

namespace nk = sardon::sitedoc::nodekind;

// Plan-level kinds carry the plan index and single zone or device kinds carry the index. Branch
// kinds carry -1 in both, so their stray arguments are dropped here rather than checked later.
std::optional<ReportTarget> reportTargetForNode(int nodeKind, int plan, int index)
{
    switch (nodeKind) {
    case nk::kPlan: return ReportTarget{ReportTargetKind::Plan, plan, -1};
    case nk::kPlanZone: return ReportTarget{ReportTargetKind::PlanZone, plan, index};
    case nk::kPlanDevice: return ReportTarget{ReportTargetKind::PlanDevice, plan, index};
    case nk::kLinkList: return ReportTarget{ReportTargetKind::PlanLinks, plan, -1};
    case nk::kDeviceList: return ReportTarget{ReportTargetKind::PlanDevices, plan, -1};
    case nk::kPlansBranch: return ReportTarget{ReportTargetKind::AllPlans, -1, -1};
    case nk::kConsoleZonesBranch: return ReportTarget{ReportTargetKind::ConsoleZones, -1, -1};
    case nk::kConsoleDevicesBranch: return ReportTarget{ReportTargetKind::ConsoleDevices, -1, -1};
    case nk::kConsoleZone: return ReportTarget{ReportTargetKind::ConsoleZone, -1, index};
    case nk::kConsoleDevice: return ReportTarget{ReportTargetKind::ConsoleDevice, -1, index};
    default: return std::nullopt;
    }
}

ReportRunner::ReportRunner(const PlanModel &model, ReportSettings settings)
    : m_model(model), m_settings(std::move(settings))
{
}

QDateTime ReportRunner::now() const
{
    // A set clock gives runs a fixed date and time stamp; an empty one falls back to the wall
    // clock.
    return m_settings.clock ? m_settings.clock() : QDateTime::currentDateTime();
}

QString ReportRunner::makeFolder() const
{
    // A set output folder bypasses the dated subfolder. It is cleaned (for example "out//r/"
    // becomes "out/r") and returned with one trailing "/", the same form makeReportFolder returns,
    // so file names can be appended directly.
    if (!m_settings.outputFolder.isEmpty()) {
        QString folder = QDir::cleanPath(m_settings.outputFolder);
        // The result of mkpath is not used. The isDir test that follows decides, so a folder that
        // already exists counts as success.
        QDir().mkpath(folder);
        if (!QFileInfo(folder).isDir())
            throw sardon::Error(QString(), QStringLiteral("Error 745. Каталог не создан:") + folder);
        return folder + QLatin1Char('/');
    }
    return makeReportFolder(m_settings.reportRoot, now().date());
}

QString ReportRunner::extension() const
{
    // All three OutputKind values return here. The empty result after the switch is reached only
    // for a value outside the enum.
    switch (m_settings.mode) {
    case OutputKind::Html: return QStringLiteral(".htm");
    case OutputKind::Sheet: return QStringLiteral(".xlsx");
    case OutputKind::Text: return QStringLiteral(".txt");
    }
    return {};
}

QString ReportRunner::imageExtension() const
{
    return m_settings.jpeg ? QStringLiteral(".jpg") : QStringLiteral(".bmp");
}

void ReportRunner::writeImage(const QString &path, const QImage &image) const
{
    // An empty encoding is the only sign of failure the encoders give, so it is turned into an
    // error before anything is written.
    const QByteArray bytes = m_settings.jpeg ? encodeJpeg(image, m_settings.jpegQuality) : encodeBmp(image);
    if (bytes.isEmpty())
        throw sardon::Error(QStringLiteral("PlanImage"), QStringLiteral("Изображение не сохранено: ") + path);
    writeReportFile(path, bytes);
}

ReportResult ReportRunner::run(const ReportTarget &target)
{
    // The folder is made at each call, so reports run on the same day share one dated folder.
    return runIn(makeFolder(), target);
}

namespace {

// Checks the index before taking a reference into the plans. A branch target's -1 also throws
// here.
const TMapRec &planAt(const PlanModel &model, int plan)
{
    if (plan < 0 || plan >= static_cast<int>(model.plans.size()))
        throw sardon::Error(QStringLiteral("Report"), QStringLiteral("Нет плана с индексом %1").arg(plan));
    return model.plans[static_cast<std::size_t>(plan)];
}

// With size 0, every index fails.
void checkIndex(int index, std::size_t size, const QString &what)
{
    if (index < 0 || static_cast<std::size_t>(index) >= size)
        throw sardon::Error(QStringLiteral("Report"), QStringLiteral("Нет объекта «%1» с индексом %2").arg(what).arg(index));
}

} // namespace

ReportResult ReportRunner::runIn(const QString &folder, const ReportTarget &target)
{
    // Each report starts writing at row 0 of its own workbook. CurrentRowColor is deliberately not
    // reset here.
    m_state.SheetRow = 0;
    m_state.OutputMode = m_settings.mode;
    const QString ext = extension();
    const QString imageExt = imageExtension();
    // Single zone, device and console reports use this stamp in their names. For example, 14:03:07
    // gives "rg140307.htm". Two such runs in the same second and folder produce the same name.
    const QString hhmmss = now().toString(QStringLiteral("hhmmss"));
    const std::uint8_t menu = m_settings.sections;
    auto std8 = [](const QString &s) { return s.toStdString(); };

    QString fileName;
    // Made before the report so that the spreadsheet writes into it from the first row.
    auto sheetFor = [&](const QString &name) -> std::unique_ptr<XlsxSheet> {
        if (m_settings.mode != OutputKind::Sheet)
            return nullptr;
        return std::make_unique<XlsxSheet>(folder + name);
    };
    std::unique_ptr<XlsxSheet> sheet;
    PlanImagePainter images(m_settings.symbolSheetPath);
    // Without the Images bit, a blank image is still written, so the image file named in the
    // report exists either way.
    auto planImage = [&](const TMapRec &plan, std::uint8_t sections) {
        return (sections & ReportSection::Images) ? images.wholePlan(plan, sections, m_model.planColors)
                                                  : PlanImagePainter::blankImage();
    };

    switch (target.kind) {
    case ReportTargetKind::Plan:
    case ReportTargetKind::PlanLinks:
    case ReportTargetKind::PlanDevices: {
        const TMapRec &plan = planAt(m_model, target.plan);
        const QString index = QString::number(target.plan);
        std::string caption = "Отчет по плану помещения";
        QString base;
        std::uint8_t sections = menu;
        // Only a whole-plan report uses the menu's sections. The link and device lists narrow them
        // to a single bit, and since that bit lacks Images (for example 0x01 & 0x20 is 0), their
        // image is blank.
        if (target.kind == ReportTargetKind::Plan) {
            base = QStringLiteral("plan");
        } else if (target.kind == ReportTargetKind::PlanLinks) {
            base = QStringLiteral("lb") + index;
            sections = ReportSection::Links;
            caption = "Отчет о ссылках плана помещения";
        } else {
            base = QStringLiteral("dvs") + index;
            sections = ReportSection::Devices;
            caption = "Отчет о приборах плана помещения";
        }
        m_state.ReportSections = sections;
        fileName = base + ext;
        // A whole-plan report has a fixed file name but names its image by index. Plan 3 gives
        // "plan.htm" and "3.bmp", while its link list gives "lb3.htm" and "lb3.bmp".
        const QString imageName = (target.kind == ReportTargetKind::Plan ? index : base) + imageExt;
        // The workbook exists before the builder runs, so the builder's rows go into it from the
        // start.
        sheet = sheetFor(fileName);
        writeImage(folder + imageName, planImage(plan, sections));
        ReportElements elements(m_state, sheet.get(), m_settings.clock);
        std::string accumulated;
        // A single plan passes true for both flags, the pair the all-plans loop passes when its
        // only plan is both first and last.
        ReportBuilder(m_model, elements)
            .planReport(folder + fileName, caption, caption, target.plan, target.plan, true, true, folder, accumulated,
                        std8(imageName));
        break;
    }
    case ReportTargetKind::PlanZone:
    case ReportTargetKind::PlanDevice: {
        const TMapRec &plan = planAt(m_model, target.plan);
        const bool zone = target.kind == ReportTargetKind::PlanZone;
        // Zone and device indexes are checked against this plan's own lists before any file is
        // written.
        if (zone)
            checkIndex(target.index, plan.zones.size(), QStringLiteral("Раздел"));
        else
            checkIndex(target.index, plan.devices.size(), QStringLiteral("Прибор"));
        m_state.ReportSections = menu;
        const QString base = (zone ? QStringLiteral("rg") : QStringLiteral("dg")) + hhmmss;
        fileName = base + ext;
        const QString imageName = base + imageExt;
        sheet = sheetFor(fileName);
        QImage image = PlanImagePainter::blankImage();
        // Here the sections are the whole menu, so the highlighted plan image depends only on the
        // menu's Images bit.
        if (menu & ReportSection::Images)
            image = zone ? images.zoneOnPlan(plan, target.index, m_model.planColors)
                         : images.deviceOnPlan(plan, target.index, m_model.planColors);
        writeImage(folder + imageName, image);
        ReportElements elements(m_state, sheet.get(), m_settings.clock);
        ReportBuilder builder(m_model, elements);
        if (zone) {
            const std::string caption = "Отчет по выбранному разделу";
            builder.zoneOnPlanReport(folder + fileName, caption, caption, target.plan, target.index, folder,
                                     std8(imageName));
        } else {
            const std::string caption = "Отчет по выбранному прибору";
            builder.deviceOnPlanReport(folder + fileName, caption, caption, target.plan, target.index, folder,
                                       std8(imageName));
        }
        break;
    }
    case ReportTargetKind::AllPlans: {
        // An empty base throws before the report file or any image is made. In runAll this becomes
        // the AllPlans outcome's error.
        if (m_model.plans.empty())
            throw sardon::Error(QStringLiteral("Report"), QStringLiteral("В графической базе данных нет планов"));
        m_state.ReportSections = menu;
        fileName = QStringLiteral("plans") + ext;
        sheet = sheetFor(fileName);
        ReportElements elements(m_state, sheet.get(), m_settings.clock);
        ReportBuilder builder(m_model, elements);
        std::string accumulated;
        const int last = static_cast<int>(m_model.plans.size()) - 1;
        // Every plan appends to the same report file and writes its own image, mp0, mp1 and so on.
        // With 3 plans the flag pairs are (false, true), (false, false) and (true, false).
        for (int p = 0; p <= last; ++p) {
            const QString imageName = QStringLiteral("mp") + QString::number(p) + imageExt;
            writeImage(folder + imageName, planImage(m_model.plans[static_cast<std::size_t>(p)], menu));
            builder.planReport(folder + fileName, "Все планы помещений", "Отчет по графической базе данных", p, p,
                               p == last, p == 0, folder, accumulated, std8(imageName));
        }
        break;
    }
    case ReportTargetKind::ConsoleZones:
    case ReportTargetKind::ConsoleZone: {
        const bool all = target.kind == ReportTargetKind::ConsoleZones;
        // An empty list gives first 0 and last -1. That empty range is passed on unchecked.
        int first = 0, last = static_cast<int>(m_model.pultZones.size()) - 1;
        std::string caption = "Отчет о разделах объекта (логическая структура пульта)";
        if (!all) {
            checkIndex(target.index, m_model.pultZones.size(), QStringLiteral("Раздел"));
            // One zone narrows the range to its own index, and the caption takes that zone's
            // number.
            first = last = target.index;
            caption = "Отчет о разделе " + m_model.pultZones[static_cast<std::size_t>(target.index)].number;
        }
        // The whole list has the fixed name "frazd"; a single zone gets "rf" plus the time stamp.
        fileName = (all ? QStringLiteral("frazd") : QStringLiteral("rf") + hhmmss) + ext;
        sheet = sheetFor(fileName);
        ReportElements elements(m_state, sheet.get(), m_settings.clock);
        ReportBuilder(m_model, elements).logicalStructureReport(folder + fileName, caption, first, last);
        break;
    }
    case ReportTargetKind::ConsoleDevices:
    case ReportTargetKind::ConsoleDevice: {
        const bool all = target.kind == ReportTargetKind::ConsoleDevices;
        m_state.ReportSections = menu;
        int first = 0, last = static_cast<int>(m_model.pultDevices.size()) - 1;
        std::string caption = "Отчет о приборах объекта (физическая структура)";
        if (!all) {
            checkIndex(target.index, m_model.pultDevices.size(), QStringLiteral("Прибор"));
            first = last = target.index;
            const TPultRSDevices &d = m_model.pultDevices[static_cast<std::size_t>(target.index)];
            // The caption names the device by its type followed by its address in brackets.
            caption = "Отчет о приборе " + d.type + "[" + d.address + "]";
        }
        fileName = (all ? QStringLiteral("fpult") : QStringLiteral("df") + hhmmss) + ext;
        sheet = sheetFor(fileName);
        ReportElements elements(m_state, sheet.get(), m_settings.clock);
        ReportBuilder(m_model, elements).physicalStructureReport(folder + fileName, caption, first, last);
        break;
    }
    }
    // The workbook is saved only after the builder has returned. If the builder throws, the
    // workbook is destroyed unsaved.
    if (sheet)
        sheet->save();
    const QString file = folder + fileName;
    qCInfo(lcReports) << "report written:" << file;
    return {file, QStringLiteral("Отчет:") + file};
}

std::vector<ReportOutcome> ReportRunner::runAll()
{
    // The folder is made outside the try, so a failure there leaves runAll, while failures of
    // single reports are recorded.
    const QString folder = makeFolder();
    std::vector<ReportOutcome> outcomes;
    for (const ReportTargetKind kind :
         {ReportTargetKind::ConsoleDevices, ReportTargetKind::ConsoleZones, ReportTargetKind::AllPlans}) {
        // Each outcome ends up with either a result or an error message.
        ReportOutcome outcome{kind, std::nullopt, QString()};
        try {
            // Only sardon::Error is caught, so any other exception stops the remaining reports.
            outcome.result = runIn(folder, ReportTarget{kind, -1, -1});
        } catch (const sardon::Error &e) {
            outcome.error = e.message();
            qCWarning(lcReports) << "report failed:" << e.message();
        }
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

void openReport(const QString &file)
{
    // A set variable suppresses opening even when its value is empty.
    if (qEnvironmentVariableIsSet("SARDON_NO_SHELL_OPEN")) {
        qCInfo(lcReports) << "would open" << file;
        return;
    }
    // Whether the desktop managed to open the file is not checked.
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

} // namespace sardon::sitedoc::reports
