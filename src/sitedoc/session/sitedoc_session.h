#pragma once
// TSitedocSession: sitedoc's controller without widgets. It owns the facility
// model, the workstation link, the settings and the object tree, and runs the
// timed loading sequence: the console's zones, devices, loops and keys from
// the workstation, then the graphic base, then the tree, one 100 ms step at a
// time on the UI thread. The main window shows what its signals say.
//
// Hooks for the other parts of the program (docs/sitedoc.md):
// - restartLoading() starts the local loading (phase 0) from its first step;
//   the client/server variant calls it once the base it fetched is complete;
// - serverBaseWanted(address) is raised instead of the local loading when a
//   server address is set; graphicBaseFolder() is where the base is read from.

#include "common/link/UR7700PublicClient.h"
#include "sitedoc/model/object_tree.h"
#include "sitedoc/model/plan_model.h"
#include "sitedoc/session/sitedoc_folders.h"
#include "sitedoc/session/sitedoc_settings.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

namespace sardon {
class Registry;
}
namespace sardon::link {
class TR7700Client;
}

namespace sardon::sitedoc {

class TConsoleLoader;

class TSitedocSession : public QObject
{
    Q_OBJECT

public:
    enum Phase { kIdle = -1, kLocalLoading = 0, kWaitingForServer = 18 };
    static constexpr int kTickMs = 100;
    static constexpr int kLastStep = 9;
    // A workstation that does not answer holds one loading step this long at most.
    static constexpr int kRequestTimeoutMs = link::kRequestTimeoutMs;
    static constexpr int kMinPasswordLength = 6;
    static constexpr int kMaxPasswordLength = 10;

    explicit TSitedocSession(SitedocFolders folders, QObject *parent = nullptr);
    ~TSitedocSession() override;

    const SitedocFolders &folders() const { return m_folders; }
    const SitedocSettings &settings() const { return m_settings; }
    const PlanModel &model() const { return m_model; }
    TObjectNode *tree() const { return m_tree.get(); }
    link::TR7700Client *client() const { return m_client; }

    // The folder the graphic base is read from: the settings' folder, or the
    // program's base folder in network mode (where the fetched base lands).
    QString graphicBaseFolder() const;
    bool graphicBaseExists() const;

    // --- settings ---
    // The settings file (tests); the suite's own one otherwise.
    void setSettingsFile(const QString &path) { m_settingsFile = path; }
    // Reads the settings key (false: no key, design state kept) and converts
    // passwords an older version stored in its reversible form.
    bool loadSettings();
    bool loadSettings(sardon::Registry &registry);
    void saveSettings();
    void saveSettings(sardon::Registry &registry);

    // What the window changes. The plan view and the reports take their
    // colours from the model: a new palette goes there at once.
    void setPalette(const PlanColors &planColors, const ReportRowColors &rowColors);
    // Where the graphic base comes from: a server address (network mode), or
    // else the folder.
    void setBaseLocation(const QString &serverAddress, const QString &folder);
    // The JPEG choice in its stored form: the quality, negative while off.
    void setJpegQuality(int jpeg);
    void setWindowLayout(int width, int height, int treeWidth, bool toolPanel);
    void setReportChoices(bool fullReport, std::uint32_t sections);
    // The end of a run: the settings are written, the tree and the model let
    // go (treeAboutToChange first) and the link closed. Once only.
    void shutdown();
    // The hash form of a stored "mainstr" value, whichever form it was stored in.
    static QString programPasswordHashOf(const QString &stored);
    bool hasProgramPassword() const { return !m_settings.programPasswordHash.isEmpty(); }
    bool checkProgramPassword(const QString &entry) const;
    void setProgramPassword(const QString &password);
    const QString &consolePassword() const { return m_settings.consolePassword; }
    void setConsolePassword(const QString &password);
    // The notice for the console password dialog, the first time in this run
    // that the keyring that keeps the password cannot be reached.
    std::optional<QString> consolePasswordNotice() const;
    // The text a password change is refused with, or empty: the two entries
    // must match and hold 6 to 10 characters.
    static QString passwordProblem(const QString &entry, const QString &confirmation);

    // --- loading ---
    int phase() const { return m_phase; }
    int step() const { return m_step; }
    bool linked() const { return m_linked; }
    const QString &hint() const { return m_hint; }
    bool isLoading() const { return m_phase != kIdle; }

    // The first activation of the window: connects the link, then either asks
    // for the server's base (network mode) or starts the local loading.
    void activate();
    // Runs the step due now; the timer calls it, tests may too.
    void tick();

public Q_SLOTS:
    void restartLoading();

Q_SIGNALS:
    void hintChanged(const QString &hint);
    void progressChanged(int percent);
    void progressShown(bool shown);
    void planPageAvailable(bool available);
    // Before the tree is rebuilt or replaced (and the plans with it): what
    // holds its nodes or the plans lets go of them now.
    void treeAboutToChange();
    // The tree stands again: tree() is the one to show.
    void treeChanged();
    // The palette changed: what shows plan colours repaints.
    void paletteChanged();
    void loadingFinished();
    // Once per run, when loading ends and a program password is set.
    void passwordWanted();
    void serverBaseWanted(const QString &address);
    // The workstation announced that it closes.
    void serverClosed();
    // The graphic base could not be read (from plan N on): the message; the
    // plans before N stay loaded and the error stays in the final hint.
    void graphicBaseFailed(const QString &message);

private:
    void setHint(const QString &hint);
    void appendHint(const QString &text);
    void startTimer();
    void step0();
    void loadGraphicBase();
    void finishLoading();
    void endHint();
    void failBase(const QString &message);

    SitedocFolders m_folders;
    QString m_settingsFile;
    bool m_shutDown = false;
    SitedocSettings m_settings;
    PlanModel m_model;
    std::unique_ptr<TObjectNode> m_tree;
    link::TR7700Client *m_client;
    std::unique_ptr<TConsoleLoader> m_console;
    QTimer m_timer;
    int m_phase = kIdle;
    int m_step = 0;
    bool m_linked = false;
    bool m_activated = false;
    bool m_passwordAsked = false;
    bool m_consoleFromLegacy = false;   // "devstr" still holds the old form
    QString m_hint;
    QString m_baseError;    // the graphic base's read failure of this loading run
};

} // namespace sardon::sitedoc
