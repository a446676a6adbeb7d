// Saves pictures of sitedoc's main window on each of its pages, loaded from the
// workstation (the stand-in, started by the bus) and the demo graphic base:
//   sitedoc-window-shots OUTDIR
// writes sitedoc-window-properties.png, -plan-zone.png, -plan-loop.png,
// -plan-device.png, -console.png and the dialogs' pictures.

#include "common/core/registry.h"
#include "sitedoc/session/sitedoc_session.h"
#include "sitedoc/ui/unParolForm.h"
#include "sitedoc/ui/unPercentJpeg.h"
#include "sitedoc/ui/unReportPlan.h"
#include "sitedoc/ui/unReportSetup.h"
#include "sitedoc/ui/unSetPathToBase.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <cstdio>

using namespace sardon;
using namespace sardon::sitedoc;

namespace {

// Runs a local event loop for ms milliseconds, so timers, queued signals and background results
// are handled as well as repaints.
void settle(int ms = 300)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool save(QWidget &widget, const QString &path)
{
    // Every picture waits 300 ms first, so the widget can finish updating.
    settle();
    const bool ok = widget.grab().save(path);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

// Follows child indexes from n. Once a step yields null, every later step stays null, so a path
// missing from the tree returns null; {0, 0, 4, 0} is child 0, its child 0, that node's child 4,
// then its child 0.
const TObjectNode *nodeAt(const TObjectNode *n, std::initializer_list<int> path)
{
    for (const int i : path)
        n = n ? n->node(i) : nullptr;
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Exits with 2 on wrong usage, apart from 1 for a failed shot.
    if (argc != 2) {
        std::fprintf(stderr, "usage: sitedoc-window-shots OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // The registry file and sitedoc folders live in a temporary directory, so a run reads and
    // writes no settings outside it.
    QTemporaryDir home;
    Registry registry(home.filePath(QStringLiteral("registry.ini")));
    registry.openKey(kSettingsKeyPath, true)
        .writeString(QStringLiteral("GPath"), QStringLiteral(SARDON_BINARY_DIR "/data/demo/gbase/"));
    // Synced before the session is pointed at this file, so the session sees the graphic-base path
    // when it loads settings.
    registry.sync();
    TSitedocSession session(SitedocFolders::under(home.filePath(QStringLiteral("sitedoc"))));
    session.setSettingsFile(home.filePath(QStringLiteral("registry.ini")));
    session.loadSettings();
    TfrmReportPlans window(session);
    bool loaded = false;
    QObject::connect(&session, &TSitedocSession::loadingFinished, [&loaded] { loaded = true; });
    window.resize(1000, 700);
    window.show();
    // Polls in 100 ms steps, at most 300 times, so loading has about 30 seconds to finish.
    for (int i = 0; i < 300 && !loaded; ++i)
        settle(100);
    if (!loaded) {
        std::fprintf(stderr, "sitedoc-window-shots: loading did not finish\n");
        return 1;
    }
    const TObjectNode *root = session.tree();
    bool ok = true;
    window.SelectNode(nodeAt(root, {0, 0, 4, 0}));
    // The properties page is chosen only after the first node is selected; the following
    // selections keep whichever page the window then shows.
    window.Pages()->setCurrentIndex(TfrmReportPlans::kPropertiesPage);
    // With &= every save still runs after a failure, and the exit code reports whether any failed.
    ok &= save(window, out + QStringLiteral("/sitedoc-window-properties.png"));
    window.SelectNode(nodeAt(root, {0, 0, 5}));
    ok &= save(window, out + QStringLiteral("/sitedoc-window-plan-zone.png"));
    window.SelectNode(nodeAt(root, {0, 1, 4, 1}));
    ok &= save(window, out + QStringLiteral("/sitedoc-window-plan-loop.png"));
    window.SelectNode(nodeAt(root, {0, 0, 1, 2, 0}));
    ok &= save(window, out + QStringLiteral("/sitedoc-window-plan-reader.png"));
    // The console's parent is expanded before its child is selected.
    window.Tree()->expand(window.IndexFor(nodeAt(root, {2})));
    window.SelectNode(nodeAt(root, {2, 5}));
    ok &= save(window, out + QStringLiteral("/sitedoc-window-console.png"));

    TfrmPathSetup path(&window, &registry);
    path.Prepare(QStringLiteral("Путь к графической базе данных АРМ R7700"), session.graphicBaseFolder(), true, QString(),
                 session.folders().program);
    path.show();
    // The folder tree is read in the background; let it arrive, as a user would.
    settle(1000);
    ok &= save(path, out + QStringLiteral("/sitedoc-dialog-path.png"));
    TfrmDefinedForm rights(true, &window);
    rights.show();
    // The change button is pressed through code before the shot.
    rights.btChangeClick();
    ok &= save(rights, out + QStringLiteral("/sitedoc-dialog-rights.png"));
    // The checker rejects every entry, and OK is pressed before the shot.
    TfrmMarkEnter entry([](const QString &) { return false; }, &window);
    entry.show();
    entry.btOkClick();
    ok &= save(entry, out + QStringLiteral("/sitedoc-dialog-password.png"));
    TfrmSetupReport palette(session.settings().planColors, session.settings().rowColors, QString(), &window);
    palette.show();
    ok &= save(palette, out + QStringLiteral("/sitedoc-dialog-palette.png"));
    TfrmPercentJpeg jpeg(70, &window);
    jpeg.show();
    ok &= save(jpeg, out + QStringLiteral("/sitedoc-dialog-jpeg.png"));
    window.close();
    return ok ? 0 : 1;
}
