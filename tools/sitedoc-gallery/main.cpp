// Shows the plans of a graphic base in sitedoc's plan view beside the property
// grid, with every display switch at hand, for looking at them without the main
// window; --screenshots DIR saves every plan in several states and exits.

#include "common/core/error.h"
#include "common/core/program_identity.h"
#include "sitedoc/model/graphic_base_loader.h"
#include "sitedoc/model/plan_colors.h"
#include "sitedoc/planview/display_switches.h"
#include "sitedoc/widgets/GAbdPlan.h"
#include "sitedoc/widgets/GVGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdio>
#include <map>

using namespace sardon::sitedoc;
using namespace sardon::sitedoc::planview;

#ifndef SARDON_BINARY_DIR
#define SARDON_BINARY_DIR "."
#endif

namespace {

// Hover colours, one per object kind; showPlan passes each as the second colour of every
// Set*Colors call, so only the first colour follows the base's plan palette.
const QColor kZoneHover(20, 98, 255);
const QColor kLoopHover(255, 237, 0);
const QColor kLinkHover(255, 0, 255);
const QColor kDeviceHover(255, 255, 0);

// Converts the model's std::string fields for Qt widgets and labels.
QString text(const std::string &s) { return QString::fromStdString(s); }

// A side column holds the plan chooser, the switch check boxes and the property grid; the plan
// view fills the rest, with a status line under both.
class TGalleryWindow : public QWidget
{
public:
    // The constructor shows no plan. The combo's first addItem selects index 0 before the signal
    // at the end is connected, so the caller must call showPlan itself.
    TGalleryWindow(PlanModel &model, const QString &sheetPath)
        : m_model(model)
    {
        setWindowTitle(QStringLiteral("Планы графической базы"));
        m_plans = new QComboBox(this);
        for (const TMapRec &plan : model.plans)
            m_plans->addItem(text(plan.name));
        m_view = new TGAbdPlan(this);
        // The --sheet path reaches the view here, before any plan is loaded into it.
        m_view->SetGIzvStr(sheetPath);
        m_grid = new TGVGrid(this);
        m_grid->SetColCount(2);
        m_grid->SetTitleHeight(24);
        m_grid->SetRowHeight(24);
        m_grid->SetTitles(QStringLiteral("Свойство"), QStringLiteral("Значение"));
        m_grid->SetColors(QColor(192, 192, 192), palette().color(QPalette::Dark), QColor(255, 255, 0));
        m_grid->SetColumnWidth(0, 120);
        m_grid->setMinimumWidth(300);
        m_status = new QLabel(this);

        auto *switches = new QGridLayout;
        // Each entry pairs a display-switch type with its label. The five mark-group switches use
        // consecutive ids counting up from kSwitchMarkGroup1.
        const struct { int type; const char *name; } names[] = {
            {kSwitchZones, "Разделы"}, {kSwitchAllDevices, "Все приборы"}, {kSwitchFrameKinds, "Рамки"},
            {kSwitchSecondGroup, "Вторая группа"}, {kSwitchSpecialKinds, "Особые"},
            {kSwitchMarkGroup1, "Группа 1"}, {kSwitchMarkGroup1 + 1, "Группа 2"}, {kSwitchMarkGroup1 + 2, "Группа 3"},
            {kSwitchMarkGroup1 + 3, "Группа 4"}, {kSwitchMarkGroup1 + 4, "Группа 5"}};
        // Boxes go two to a row by n. n=0 goes to (0,0), n=1 to (0,1) and n=2 to (1,0); after the
        // ten switches the routes box gets n=10, at row 5, column 0.
        int n = 0;
        for (const auto &s : names) {
            auto *box = new QCheckBox(QString::fromUtf8(s.name), this);
            box->setChecked(true);
            // Keyed by switch type so setAllSwitches can reach every display switch; the routes
            // box stays out of this map because it drives SetDrawRoutes instead.
            m_switches[s.type] = box;
            // The type is captured by value so each box changes its own switch, then the whole
            // view is repainted with the switch applied.
            connect(box, &QCheckBox::toggled, this, [this, type = s.type](bool on) {
                m_view->SetDisplaySwitch(type, on);
                m_view->Repaint(true, true, true, true);
            });
            switches->addWidget(box, n / 2, n % 2);
            ++n;
        }
        // Routes are toggled through their own setter rather than a display-switch type, so this
        // box is built apart from the table.
        m_routes = new QCheckBox(QStringLiteral("Трассы"), this);
        m_routes->setChecked(true);
        connect(m_routes, &QCheckBox::toggled, this, [this](bool on) {
            m_view->SetDrawRoutes(on);
            m_view->Repaint(true, true, true, true);
        });
        switches->addWidget(m_routes, n / 2, n % 2);

        auto *side = new QVBoxLayout;
        side->addWidget(m_plans);
        side->addLayout(switches);
        side->addWidget(m_grid, 1);
        auto *main = new QHBoxLayout;
        main->addLayout(side);
        main->addWidget(m_view, 1);
        auto *outer = new QVBoxLayout(this);
        outer->addLayout(main, 1);
        outer->addWidget(m_status);

        // Every plan change after construction goes through this signal, including the screenshot
        // loop's setCurrentIndex calls.
        connect(m_plans, &QComboBox::currentIndexChanged, this, [this](int index) { showPlan(index); });
        // A click on a zone, loop or device passes -1 as the link, so showProperties skips the
        // link rows; the trailing ints are ignored.
        connect(m_view, &TGAbdPlan::OnImageMouseClk, this,
                [this](Qt::MouseButton, int zone, int loop, int device, int, int, int, int) {
                    showProperties(zone, loop, device, -1);
                });
        // A hit on a link fills the grid with that link's target only, since zone, loop and device
        // are all -1.
        connect(m_view, &TGAbdPlan::OnGetLRect, this,
                [this](Qt::MouseButton, int link, int, int, int, int) { showProperties(-1, -1, -1, link); });
        // Each move shows the pointer position and the index of whatever object lies under it.
        connect(m_view, &TGAbdPlan::OnPlanMouseMove, this, [this](int x, int y, int z, int l, int d, int k) {
            m_status->setText(QStringLiteral("(%1, %2)  раздел %3, шлейф %4, прибор %5, ссылка %6")
                                  .arg(x).arg(y).arg(z).arg(l).arg(d).arg(k));
        });
        // A surface error replaces the coordinates line until the next mouse move.
        connect(m_view, &TGAbdPlan::OnSurfaceError, this, [this](const QString &t) { m_status->setText(t); });
    }

    void showPlan(int index)
    {
        // Rejects -1 as well as out-of-range indexes, so an emptied combo leaves the view as it
        // was.
        if (index < 0 || index >= static_cast<int>(m_model.plans.size()))
            return;
        const TMapRec &plan = m_model.plans[static_cast<std::size_t>(index)];
        // In the main window's order: lists, picture, colours, repaint.
        m_view->SetCurrentPlan(index);
        m_view->SetZones(plan.zoneOutlines, plan.points);
        m_view->SetLoops(plan.loopPlaces, plan.marks);
        m_view->SetDevicePlacements(plan.devicePlaces);
        m_view->SetLinks(plan.links);
        if (plan.picture.isMetafile)
            m_view->ShowMetafilePicture(plan.picture);
        else
            m_view->ShowBitmapPicture(plan.picture);
        const PlanColors &colours = m_model.planColors;
        // Every zone outline gets palette entry 0.
        for (int i = 0; i < static_cast<int>(plan.zoneOutlines.size()); ++i)
            m_view->SetZoneColors(i, toQColor(colours.color(0)), kZoneHover);
        // Loop places are ordered zone loops first, then outside loops, as loopAt also assumes.
        // With zoneLoops=3, places 0–2 get entry 1 and places 3 and up get entry 2.
        const int zoneLoops = plan.zoneLoopCount();
        for (int i = 0; i < static_cast<int>(plan.loopPlaces.size()); ++i)
            m_view->SetLoopColors(i, toQColor(colours.color(i < zoneLoops ? 1 : 2)), kLoopHover);
        for (int i = 0; i < static_cast<int>(plan.links.size()); ++i)
            m_view->SetLinkColors(i, toQColor(colours.color(3)), kLinkHover);
        // Colours go by placementIndex, not by position in devices. Each device's own place gets
        // entry 4 and each of its readers' places gets entry 5.
        for (const TMonRSDevices &device : plan.devices) {
            m_view->SetDeviceColors(device.placementIndex, toQColor(colours.color(4)), kDeviceHover);
            for (const ReaderSlot &reader : device.readers)
                m_view->SetDeviceColors(reader.placementIndex, toQColor(colours.color(5)), kDeviceHover);
        }
        // Repainted only after every list, picture and colour is set.
        m_view->Repaint(true, true, true, true);
        // A freshly shown plan lists only its name and description until an object is picked.
        m_grid->ClearRows();
        m_grid->AddRow(QStringLiteral("Название"), text(plan.name), QStringLiteral("A"), QStringLiteral("E"));
        m_grid->AddRow(QStringLiteral("Описание"), text(plan.description), QStringLiteral("A"), QStringLiteral("E"));
        m_grid->SetShownRows(2);
        m_grid->Refresh();
    }

    void showProperties(int zone, int loop, int device, int link)
    {
        // Indexes by the view's current plan without a range check, so this relies on showPlan
        // having set one first.
        const TMapRec &plan = m_model.plans[static_cast<std::size_t>(m_view->CurrentPlan())];
        m_grid->ClearRows();
        auto row = [this](const QString &name, const QString &value) {
            m_grid->AddRow(name, value, QStringLiteral("A"), QStringLiteral("E"));
        };
        // A zone of -1 or past the end adds no rows.
        if (zone >= 0 && zone < static_cast<int>(plan.zones.size())) {
            row(QStringLiteral("Номер раздела"), QString::number(plan.zones[static_cast<std::size_t>(zone)].number));
            row(QStringLiteral("Описание"), text(plan.zones[static_cast<std::size_t>(zone)].name));
        }
        // The loop index is a place number across zones and outside loops, resolved by loopAt.
        if (const TMonShleifs *l = loopAt(plan, loop)) {
            row(QStringLiteral("Адрес прибора"), QString::number(l->address));
            row(QStringLiteral("Номер шлейфа"), QString::number(l->loop));
            row(QStringLiteral("Описание"), text(l->text));
        }
        // Every device is scanned, so a placement matched by more than one device or reader adds a
        // row pair for each match.
        for (const TMonRSDevices &d : plan.devices) {
            if (device >= 0 && d.placementIndex == device) {
                // Additional devices have their address shown as "-".
                row(QStringLiteral("Адрес прибора"), d.isAdditional() ? QStringLiteral("-") : QString::number(d.address));
                row(QStringLiteral("Тип"), text(d.typeName));
            }
            for (std::size_t r = 0; r < d.readers.size(); ++r)
                if (device >= 0 && d.readers[r].placementIndex == device) {
                    row(QStringLiteral("Адрес прибора"), QString::number(d.address));
                    // Readers are numbered from 1 here, so readers[0] shows as 1.
                    row(QStringLiteral("Считыватель"), QString::number(r + 1));
                }
        }
        // Link targets are plan indexes. A negative or too-large target shows "-" instead of a
        // name.
        if (link >= 0 && link < static_cast<int>(plan.linkTargets.size())) {
            const int target = plan.linkTargets[static_cast<std::size_t>(link)];
            row(QStringLiteral("Ссылка на"), target >= 0 && target < static_cast<int>(m_model.plans.size())
                                                 ? text(m_model.plans[static_cast<std::size_t>(target)].name)
                                                 : QStringLiteral("-"));
        }
        // Shows exactly the rows added above, which is zero when the hit matched nothing.
        m_grid->SetShownRows(static_cast<int>(m_grid->Rows().size()));
        m_grid->Refresh();
    }

    // Place numbers run through each zone's loops in zone order, then through the outside loops.
    // With zones of 2 and 3 loops, places 0–4 are zone loops and 5 is outsideLoops[0]; a number
    // past all of them returns null.
    static const TMonShleifs *loopAt(const TMapRec &plan, int placement)
    {
        if (placement < 0)
            return nullptr;
        int at = 0;
        for (const TMonObject &zone : plan.zones)
            for (const TMonShleifs &loop : zone.loops)
                if (at++ == placement)
                    return &loop;
        // At this point, at holds the total count of zone loops.
        const int outside = placement - at;
        return outside < static_cast<int>(plan.outsideLoops.size()) ? &plan.outsideLoops[static_cast<std::size_t>(outside)]
                                                                    : nullptr;
    }

    // Each box that changes state emits toggled, which sets its switch and repaints. A box already
    // in the wanted state stays silent.
    void setAllSwitches(bool on)
    {
        for (auto &[type, box] : m_switches)
            box->setChecked(on);
    }

    PlanModel &m_model;
    QComboBox *m_plans = nullptr;
    TGAbdPlan *m_view = nullptr;
    TGVGrid *m_grid = nullptr;
    QLabel *m_status = nullptr;
    QCheckBox *m_routes = nullptr;
    std::map<int, QCheckBox *> m_switches;
};

// Sends a button-less move straight to the view and returns after the view has handled it, as if
// the pointer moved there.
void hoverAt(TGAbdPlan *view, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

// Presses and releases the left button at one point. After the release no button remains held,
// hence NoButton in the release's button state.
void clickAt(TGAbdPlan *view, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &release);
}

bool save(QWidget &window, const QString &path)
{
    // Runs pending events so repaints triggered by the last switch or selection reach the widget
    // before it is grabbed.
    QApplication::processEvents();
    if (!window.grab().save(path)) {
        // A failed write is reported but not fatal; the caller folds the false into its result.
        std::fprintf(stderr, "sitedoc-gallery: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Both symbol sheets magnified, to judge whether their symbols tell apart.
bool saveSheets(const QString &sheetPath, const QString &path)
{
    // The large sheet is looked for beside the small one under a fixed file name; if either image
    // fails to load, nothing is written.
    const QImage small(sheetPath);
    const QImage large(QFileInfo(sheetPath).path() + QStringLiteral("/sens15.bmp"));
    if (small.isNull() || large.isNull())
        return false;
    // The part of each sheet the demo uses: the first detector kinds and devices.
    const QImage a = small.copy(0, 0, 400, 180).scaled(1200, 540);
    // Both crops are scaled three times, 400×180 to 1200×540 and 450×270 to 1350×810. The result
    // is 1350 wide and 540+10+810 = 1360 high, with a gray 10-pixel gap between the sheets.
    const QImage b = large.copy(0, 0, 450, 270).scaled(1350, 810);
    QImage out(std::max(a.width(), b.width()), a.height() + b.height() + 10, QImage::Format_RGB32);
    out.fill(Qt::gray);
    QPainter p(&out);
    p.drawImage(0, 0, a);
    p.drawImage(0, a.height() + 10, b);
    // Painting is finished before the image is saved.
    p.end();
    return out.save(path);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    sardon::setProgramIdentity(QStringLiteral("sitedoc-gallery"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption versionOption = sardon::addVersionOption(parser);
    const QCommandLineOption baseOption(QStringLiteral("base"), QStringLiteral("Graphic base folder."),
                                        QStringLiteral("DIR"),
                                        QStringLiteral(SARDON_BINARY_DIR "/data/demo/gbase"));
    const QCommandLineOption sheetOption(QStringLiteral("sheet"), QStringLiteral("Small symbol sheet."),
                                         QStringLiteral("FILE"),
                                         QStringLiteral(SARDON_BINARY_DIR "/data/demo/symbols/sensors.bmp"));
    const QCommandLineOption shotOption(QStringLiteral("screenshots"),
                                        QStringLiteral("Save sitedoc-*.png of every plan into DIR and exit."),
                                        QStringLiteral("DIR"));
    parser.addOption(baseOption);
    parser.addOption(sheetOption);
    parser.addOption(shotOption);
    // process() handles --help itself and exits there.
    parser.process(app);
    sardon::answerVersion(parser, versionOption);

    PlanModel model;
    const QString base = parser.value(baseOption);
    // Only plan-data errors are caught. After one, the gallery carries on with whatever plans were
    // loaded, and exits only if there are none.
    GraphicBaseLoader::LoadGraphicBaseIndex(model, base, true);
    try {
        GraphicBaseLoader::LoadPlanData(model, base);
    } catch (const sardon::Error &e) {
        std::fprintf(stderr, "sitedoc-gallery: %s\n", qPrintable(e.message()));
    }
    if (model.plans.empty()) {
        std::fprintf(stderr, "sitedoc-gallery: no plans in %s\n", qPrintable(base));
        return 1;
    }

    TGalleryWindow window(model, parser.value(sheetOption));
    window.resize(1400, 790);
    window.show();
    // The explicit showPlan is needed because the combo is already at index 0, so setting it again
    // emits nothing.
    window.showPlan(0);
    window.m_plans->setCurrentIndex(0);
    // Without --screenshots the window stays open for interactive use.
    if (!parser.isSet(shotOption))
        return app.exec();

    const QString dir = parser.value(shotOption);
    QDir().mkpath(dir);
    // ok collects every result. Writing "save(...) && ok" keeps later shots running after a
    // failure.
    bool ok = saveSheets(parser.value(sheetOption), dir + QStringLiteral("/sitedoc-sheets.png"));
    for (int i = 0; i < static_cast<int>(model.plans.size()); ++i) {
        // For i=0 the index is unchanged and no signal fires, but plan 0 is already on screen from
        // the call above.
        window.m_plans->setCurrentIndex(i);   // shows the plan
        const QString stem = dir + QStringLiteral("/sitedoc-plan%1").arg(i + 1);
        ok = save(window, stem + QStringLiteral(".png")) && ok;
        // Hover and click the first mark of the first loop that has one.
        const TMapRec &plan = model.plans[static_cast<std::size_t>(i)];
        // firstMark counts from 1 and is checked only against the upper end; firstMark=1 picks
        // marks[0].
        for (const ShlRec &loop : plan.loopPlaces)
            if (loop.hasMarks() && loop.firstMark <= static_cast<int>(plan.marks.size())) {
                const DetectorMark &mark = plan.marks[static_cast<std::size_t>(loop.firstMark - 1)];
                // Aims 4 pixels inside the mark, then subtracts the view's offsets to turn plan
                // coordinates into widget coordinates.
                const QPoint at(mark.x + 4 - window.m_view->transform().xOffset(),
                                mark.y + 4 - window.m_view->transform().yOffset());
                hoverAt(window.m_view, at);
                clickAt(window.m_view, at);
                ok = save(window, stem + QStringLiteral("-hover.png")) && ok;
                // Moves the pointer to a corner so the hover highlight does not carry into the
                // next shots.
                hoverAt(window.m_view, QPoint(1, 1));
                break;
            }
        // The all-off shot, after which every switch and routes are turned back on, so the zone
        // shot and the next plan show all layers.
        window.setAllSwitches(false);
        window.m_routes->setChecked(false);
        ok = save(window, stem + QStringLiteral("-switches-off.png")) && ok;
        window.setAllSwitches(true);
        window.m_routes->setChecked(true);
        // The zone shot is skipped when the plan has no zones or SelectZone returns false.
        if (!plan.zoneOutlines.empty() && window.m_view->SelectZone(0, Qt::yellow, Qt::green))
            ok = save(window, stem + QStringLiteral("-zone-selected.png")) && ok;
    }
    return ok ? 0 : 1;
}
