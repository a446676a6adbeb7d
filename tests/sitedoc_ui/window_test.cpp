// The main window against the stand-in and the demo base: the tree it shows,
// selection from the tree to the pages and from the plan back to the tree,
// and the settings it writes when it closes.

#include "common/core/registry.h"
#include "common/link/UR7700Client.h"
#include "common/widgets/settings_problem_notice.h"
#include "link_test_support.h"
#include "next_message_box.h"
#include "sitedoc/session/object_tree_model.h"
#include "sitedoc/session/sitedoc_session.h"
#include "sitedoc/ui/report_wiring.h"
#include "sitedoc/ui/unReportPlan.h"
#include "sitedoc/ui/unShowInfo.h"
#include "sitedoc/widgets/GAbdPlan.h"
#include "sitedoc/widgets/GVGrid.h"

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

using namespace sardon;
using namespace sardon::sitedoc;

namespace {

// The trailing slash matters: ClosingWritesEverySetting compares the stored GPath with this string
// verbatim.
const QString kDemoBase = QStringLiteral(SARDON_BINARY_DIR "/data/demo/gbase/");

// Renders each property row as "name=value" so a whole grid can be compared against one
// QStringList.
QStringList gridRows(const TGVGrid *grid)
{
    QStringList out;
    for (const TGLogRecs &row : grid->Rows())
        out << row.name + QLatin1Char('=') + row.value;
    return out;
}

// Every row of a model, depth first.
std::vector<QModelIndex> allRows(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    // Walks the model, not the view, so collapsed rows are included; the order is depth first,
    // each row before its children.
    std::vector<QModelIndex> rows;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex row = model.index(r, 0, parent);
        rows.push_back(row);
        for (const QModelIndex &below : allRows(model, row))
            rows.push_back(below);
    }
    return rows;
}

// One simulator process serves the whole suite, while each test gets a fresh registry with GPath
// set to the demo base, a session bound to the simulator's class ID, and a shown window whose
// loading has finished.
class Window : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        qputenv("SARDON_NO_KEYRING", "1");
        s_sim = std::make_unique<linktest::SimProcess>(QStringList{QStringLiteral("--adc-port"), QStringLiteral("0")});
    }
    static void TearDownTestSuite() { s_sim.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_sim->started());
        m_registry = std::make_unique<Registry>(m_dir.filePath(QStringLiteral("registry.ini")));
        // The registry is synced before setSettingsFile and loadSettings, because the session
        // reads the file itself.
        m_registry->openKey(kSettingsKeyPath, true).writeString(QStringLiteral("GPath"), kDemoBase);
        m_session = std::make_unique<TSitedocSession>(SitedocFolders::under(m_dir.filePath(QStringLiteral("home"))));
        m_session->client()->setClassID(s_sim->classId());
        ASSERT_TRUE(m_registry->sync());
        m_session->setSettingsFile(m_dir.filePath(QStringLiteral("registry.ini")));
        m_session->loadSettings();
        m_window = std::make_unique<TfrmReportPlans>(*m_session);
        // The spy exists before show(), so a loadingFinished emitted once the window is shown is
        // not missed; the wait allows 30 seconds.
        QSignalSpy finished(m_session.get(), &TSitedocSession::loadingFinished);
        m_window->show();
        ASSERT_TRUE(finished.wait(30000));
    }

    void TearDown() override
    {
        if (m_window)
            m_window->close();
    }

    // Walks the session's tree by child indexes, e.g. {0, 2, 1, 0}. Any step past a missing node
    // yields nullptr instead of dereferencing it.
    const TObjectNode *node(std::initializer_list<int> path) const
    {
        const TObjectNode *n = m_session->tree();
        for (const int i : path)
            n = n ? n->node(i) : nullptr;
        return n;
    }

    static std::unique_ptr<linktest::SimProcess> s_sim;
    QTemporaryDir m_dir;
    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<TSitedocSession> m_session;
    std::unique_ptr<TfrmReportPlans> m_window;
};

std::unique_ptr<linktest::SimProcess> Window::s_sim;

} // namespace

TEST_F(Window, TreeShowsTheModelsTree)
{
    QTreeView *tree = m_window->Tree();
    const QAbstractItemModel *model = tree->model();
    // The demo base gives one root, "Пульт R7700:", with three children. The first child, the
    // logical structure, is expanded and holds three plans; the second child holds 12 rows.
    ASSERT_EQ(model->rowCount(), 1);
    const QModelIndex root = model->index(0, 0);
    EXPECT_EQ(root.data().toString(), QStringLiteral("Пульт R7700:"));
    EXPECT_TRUE(tree->isExpanded(root));
    ASSERT_EQ(model->rowCount(root), 3);
    const QModelIndex plans = model->index(0, 0, root);
    EXPECT_EQ(plans.data().toString(), QStringLiteral("A) Логическая структура (компьютер):"));
    EXPECT_TRUE(tree->isExpanded(plans));
    EXPECT_EQ(model->rowCount(plans), 3);
    EXPECT_EQ(model->rowCount(model->index(1, 0, root)), 12);
    // Selecting a node makes its row the view's current one, opened up to it.
    m_window->SelectNode(node({0, 2, 1, 0}));
    EXPECT_EQ(tree->currentIndex(), m_window->IndexFor(node({0, 2, 1, 0})));
    EXPECT_TRUE(tree->isExpanded(tree->currentIndex().parent()));
    EXPECT_EQ(tree->currentIndex().data().toString(), node({0, 2, 1, 0})->caption());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Система Автодокументирование"));
    EXPECT_TRUE(m_window->StatusLabel()->text().endsWith(QStringLiteral("Загрузка данных окончена.")));
}

TEST_F(Window, SelectingAPlanZoneShowsItOnThePlanPage)
{
    // Selecting a zone on a plan fills the properties grid with its number and description, and
    // switches to the plan page at plan index 1, the second plan counted from zero.
    m_window->SelectNode(node({0, 1, 3}));   // "Раздел:5:[Бухгалтерия]" on the second plan
    EXPECT_EQ(gridRows(m_window->Properties()),
              (QStringList{QStringLiteral("Номер раздела=5"), QStringLiteral("Описание=Бухгалтерия")}));
    EXPECT_TRUE(m_window->Pages()->isTabVisible(TfrmReportPlans::kPlanPage));
    EXPECT_EQ(m_window->Pages()->currentIndex(), TfrmReportPlans::kPlanPage);
    EXPECT_EQ(m_window->Plan()->CurrentPlan(), 1);
}

TEST_F(Window, ConsoleNodesHideThePlanPage)
{
    // A node under the second top-level row has no plan, so the plan tab is hidden and the
    // properties page becomes current.
    m_window->SelectNode(node({1, 0}));
    EXPECT_FALSE(m_window->Pages()->isTabVisible(TfrmReportPlans::kPlanPage));
    EXPECT_EQ(m_window->Pages()->currentIndex(), TfrmReportPlans::kPropertiesPage);
    EXPECT_EQ(gridRows(m_window->Properties()),
              (QStringList{QStringLiteral("Номер раздела=1"), QStringLiteral("Описание=Вестибюль")}));
}

TEST_F(Window, ClicksOnThePlanSelectTheirNodes)
{
    m_window->SelectNode(node({0, 0}));
    ASSERT_EQ(m_window->Plan()->CurrentPlan(), 0);
    // zone, loop and device are the click's hit indexes, with -1 for none; expected is the node
    // path the click must select.
    struct Case { const char *name; int zone, loop, device; std::initializer_list<int> expected; };
    // Plan 1: 2 outside loops, 4 zones of 3 loops each.
    const Case cases[] = {
        {"zone", 2, -1, -1, {0, 0, 6}},
        {"zone loop", -1, 4, -1, {0, 0, 5, 1}},
        {"outside loop", -1, 13, -1, {0, 0, 3}},
        {"device", -1, -1, 0, {0, 0, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets exactly one of zone, loop or device and leaves the others at -1, so each
        // kind of hit is checked on its own against plan 0.
        m_window->GAbdPlanImageMouseClk(Qt::LeftButton, c.zone, c.loop, c.device, -1, 10, 10, 0);
        EXPECT_EQ(m_window->SelectedNode(), node(c.expected));
    }
}

TEST_F(Window, PlanPageStaysWhereTheUserPutIt)
{
    m_window->SelectNode(node({0, 0}));
    ASSERT_EQ(m_window->Pages()->currentIndex(), TfrmReportPlans::kPlanPage);
    // The tab bar click is emitted before the index changes, as a real click would do. The window
    // must take it as the user's choice and keep the properties page when the next plan node is
    // selected.
    emit m_window->Pages()->tabBarClicked(TfrmReportPlans::kPropertiesPage);
    m_window->Pages()->setCurrentIndex(TfrmReportPlans::kPropertiesPage);
    m_window->SelectNode(node({0, 1}));
    EXPECT_EQ(m_window->Pages()->currentIndex(), TfrmReportPlans::kPropertiesPage);
}

TEST_F(Window, ClosingWritesEverySetting)
{
    // An odd size such as 801×601 proves Wform is written from the window's real size and not from
    // a default.
    m_window->resize(801, 601);
    m_window->close();
    // Destroying the window after close is the last step before the file is reopened, so every
    // value must already be on disk by then.
    m_window.reset();
    Registry registry(m_dir.filePath(QStringLiteral("registry.ini")));
    const RegistryKey key = registry.openKey(kSettingsKeyPath, false);
    for (const char *name : {"Wform", "Hform", "pnwidth", "pnvisio", "plancl0", "plancl5", "tblcl0", "tblcl6", "GPath",
                             "GNetAdr", "fullrep", "rfiltr", "JPEGmain", "mainstr"})
        EXPECT_TRUE(key.valueExists(QString::fromLatin1(name))) << name;
    EXPECT_EQ(key.readInteger(QStringLiteral("Wform"), 0), 801);
    EXPECT_EQ(key.readString(QStringLiteral("GPath")), kDemoBase);
}

TEST_F(Window, RightClickOnALoopOpensItsComment)
{
    m_window->SelectNode(node({0, 0}));
    // A right click on loop 12 of plan 0 opens the comment popup with the caption of node {0, 0,
    // 2} and that loop's extText. Selecting another node must hide the popup again.
    m_window->GAbdPlanImageMouseClk(Qt::RightButton, -1, 12, -1, -1, 10, 10, 0);
    TfrmShowInfo *popup = m_window->CommentPopup();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->Title(), node({0, 0, 2})->caption());
    EXPECT_EQ(popup->Comment(), QString::fromStdString(m_session->model().plans[0].loopPlaces[12].extText));
    m_window->SelectNode(node({0, 1}));
    EXPECT_FALSE(popup->isVisible());
}

TEST(CommentPopup, StaysInsideTheScreen)
{
    const QRect screen(0, 0, 1000, 800);
    // In the normal case the popup goes 20 pixels right of and 60 above the point, so (100, 300)
    // gives (120, 240).
    EXPECT_EQ(TfrmShowInfo::placeFor(QPoint(100, 300), QSize(200, 100), screen), QPoint(120, 240));
    // From x = 950, 970 + 200 would pass the last column 999, so x is pulled back to 999 − 200 =
    // 799 while y stays 240.
    EXPECT_EQ(TfrmShowInfo::placeFor(QPoint(950, 300), QSize(200, 100), screen), QPoint(999 - 200, 240));
    // From y = 790, 730 + 100 would pass the last row 799, so y becomes 799 − 100 = 699 while x
    // stays 120.
    EXPECT_EQ(TfrmShowInfo::placeFor(QPoint(100, 790), QSize(200, 100), screen), QPoint(120, 799 - 100));
}

TEST_F(Window, AllReportsActionWritesTheReportsIntoTheReportFolder)
{
    // The report actions do nothing until connectReports wires them to the session; the pages are
    // checked right after trigger() returns.
    connectReports(*m_window, *m_session);
    m_window->AllReportsAction()->trigger();
    QStringList pages;
    // The search descends into subfolders, so pages are found wherever the reports place them
    // under the report folder.
    QDirIterator it(m_session->folders().report, {QStringLiteral("*.htm*")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        pages << it.next();
    // The physical structure, the logical structure and all plans.
    EXPECT_EQ(pages.size(), 3) << pages.join(u' ').toStdString();
    EXPECT_TRUE(m_window->StatusLabel()->text().startsWith(QStringLiteral("Отчет:"))) << m_window->StatusLabel()->text().toStdString();
}

// A base that fails to read part way: the failure stays in a box and in the
// status line, and the plans read before it are shown with their objects.
TEST(WindowWithDamagedBase, TheFailureStaysVisibleAndTheReadPlansUsable)
{
    qputenv("SARDON_NO_KEYRING", "1");
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("gbase/"));
    QDir().mkpath(base);
    for (const QString &name : QDir(kDemoBase).entryList(QDir::Files))
        QFile::copy(kDemoBase + name, base + name);
    QFile m2(base + QStringLiteral("m2.dat"));
    ASSERT_TRUE(m2.open(QIODevice::ReadWrite));
    // Cutting m2.dat to 10 bytes makes the read fail part way, after the plan before it has been
    // read.
    m2.resize(10);
    m2.close();
    Registry registry(dir.filePath(QStringLiteral("registry.ini")));
    registry.openKey(kSettingsKeyPath, true).writeString(QStringLiteral("GPath"), base);
    ASSERT_TRUE(registry.sync());
    TSitedocSession session(SitedocFolders::under(dir.filePath(QStringLiteral("home"))));
    session.client()->setClassID(linktest::newClassId());   // no workstation
    session.setSettingsFile(dir.filePath(QStringLiteral("registry.ini")));
    session.loadSettings();
    TfrmReportPlans window(session);
    QSignalSpy finished(&session, &TSitedocSession::loadingFinished);
    window.show();
    ASSERT_TRUE(finished.wait(30000));
    // The failure must name the broken file both in the error box and in the status line.
    ASSERT_NE(window.ErrorNotice(), nullptr);
    EXPECT_TRUE(window.ErrorNotice()->isVisible());
    EXPECT_TRUE(window.ErrorNotice()->text().contains(QStringLiteral("m2.dat")));
    EXPECT_TRUE(window.StatusLabel()->text().contains(QStringLiteral("m2.dat"))) << window.StatusLabel()->text().toStdString();
    const QAbstractItemModel *model = window.Tree()->model();
    const QModelIndex plans = model->index(0, 0, model->index(0, 0));
    // Exactly one plan survives, and it keeps at least three objects below it.
    ASSERT_EQ(model->rowCount(plans), 1);
    EXPECT_GE(model->rowCount(model->index(0, 0, plans)), 3);
    window.close();
}

// At the default tree width the long captions are not cut: the column takes
// the widest shown caption and the tree scrolls sideways to it.
TEST_F(Window, LongCaptionsAreShownWholeWithASideScrollBar)
{
    QTreeView *tree = m_window->Tree();
    // As the user opens them, one at a time.
    const std::vector<QModelIndex> rows = allRows(*tree->model());
    // Rows are expanded one by one, as a user would, rather than through expandAll.
    for (const QModelIndex &row : rows)
        tree->expand(row);
    // Events are processed so the view lays out the expanded rows before they are measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->textElideMode(), Qt::ElideNone);
    // Every shown caption has room for its whole text beside its icon.
    const QFontMetrics metrics(tree->font());
    bool widerThanThePane = false;
    int shown = 0;
    for (const QModelIndex &row : rows) {
        const QRect rect = tree->visualRect(row);
        // Rows outside the view have an empty rect and are skipped; only the rows actually shown
        // are counted.
        if (rect.isEmpty())
            continue;
        ++shown;
        const QString caption = row.data().toString();
        const int needed = metrics.horizontalAdvance(caption) + 16;   // the 16-pixel icon
        EXPECT_GE(rect.width(), needed) << caption.toStdString();
        // It is enough for one shown caption, with its icon, to reach past the viewport's right
        // edge for the tree to need a horizontal scroll bar.
        widerThanThePane = widerThanThePane || rect.left() + needed > tree->viewport()->width();
    }
    EXPECT_GT(shown, 10);
    ASSERT_TRUE(widerThanThePane) << "the demo's captions fit the default width";
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
}

// A damaged settings file comes up in a box over the window, as in the other
// programs; the window starts with the design settings.
TEST(WindowAssembly, ADamagedSettingsFileIsShownOverTheWindow)
{
    qputenv("SARDON_NO_KEYRING", "1");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("registry.ini"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The section header has no closing bracket, which makes the settings file unreadable.
        f.write("[Software\\KAVREL\nA=dword:1\n");
    }
    // As main() does it: the notice first, then the session, then the window.
    widgets::TSettingsProblemNotice problems;
    TSitedocSession session(SitedocFolders::under(dir.filePath(QStringLiteral("home"))));
    session.client()->setClassID(linktest::newClassId());   // no workstation
    session.setSettingsFile(file);
    // loadSettings reports the damaged file by returning false, and the session keeps the design
    // settings.
    EXPECT_FALSE(session.loadSettings());
    TfrmReportPlans window(session);
    // The notice is attached only after the window exists, so its box comes up with the main
    // window as parent.
    problems.setWindow(&window);
    const std::optional<sardon::testing::ShownBox> box = sardon::testing::nextMessageBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_TRUE(box->text.contains(QStringLiteral("повреждён"))) << box->text.toStdString();
    EXPECT_EQ(box->title, TfrmReportPlans::kCaption);
    // The default width shows that nothing from the damaged file was applied.
    EXPECT_EQ(window.width(), SitedocSettings::kDefaultWidth);
}
