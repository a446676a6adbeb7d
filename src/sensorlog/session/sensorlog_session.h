#pragma once
// sensorlog's controller: opens the data source (the .acp file or the ADC
// service), turns the service's messages into the sensor store and the
// configuration lists, keeps the list of sensors the grid shows, sends sensor
// commands, and runs the password exchange. Windows call it and show what
// its signals say.

#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/acp_file.h"
#include "sensorlog/core/acp_periods.h"
#include "sensorlog/core/adc_ingest.h"
#include "sensorlog/core/config_lists.h"
#include "sensorlog/core/health_settings.h"
#include "sensorlog/core/load_progress.h"
#include "sensorlog/core/sensor_lists.h"
#include "sensorlog/core/workstation_sync.h"
#include "sensorlog/core/sensorlog_settings.h"

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace sardon::link {
class TR7700ClientThread;
}

namespace sardon::sensorlog {

class TTcpClient;

class TSensorlogSession : public QObject
{
    Q_OBJECT
public:
    // Longest the UI thread spends on received messages before it lets other
    // events run; the rest follows in the next turn of the event loop.
    static constexpr int kDrainBudgetMs = 8;

    explicit TSensorlogSession(QObject *parent = nullptr);
    ~TSensorlogSession() override;

    // ------------------------------------------------------------ settings file

    // The settings file (tests); the suite's own one otherwise.
    void setSettingsFile(const QString &path) { m_settingsFile = path; }
    // Reads the program's settings; a missing key keeps the defaults.
    void loadSettings();
    // The health review's settings, kept under the same key.
    THealthSettings loadHealthSettings() const;
    // The window's bounds and column widths as the user left them, kept
    // with the settings.
    void keepWindowLayout(const QRect &bounds, const std::vector<int> &columnWidths);
    // Writes the settings and the password the user asked to remember.
    // Nothing is written while the embedded graph runs.
    void saveSettings();
    // The password an earlier run remembered: the keyring's, or the form an
    // older version kept in the settings file.
    std::optional<QString> readRememberedPassword() const;

    const TSensorlogSettings &settings() const { return m_settings; }
    // Takes the settings; call OpenDataSource for a changed source to take effect.
    void setSettings(const TSensorlogSettings &settings);
    // Settings edited by a dialog take effect: a changed source, file,
    // address or port reopens the data source; the sensor list, the graph
    // options and the period follow.
    void changeSettings(const TSensorlogSettings &settings);
    // The embedded graph takes only this sensor's data; nothing: every sensor.
    void setEmbeddedSensor(std::optional<TSensorKey> sensor);
    bool embedded() const { return m_ingest.filter().has_value(); }
    const std::optional<TSensorKey> &embeddedSensor() const { return m_ingest.filter(); }

    // The password remembered from an earlier run (as typed), sent when the
    // service first asks on a connection.
    // The save dialog's choices, kept for the next save (SAVEFILENAME, NOTREWRITE, SAVEDATA).
    void rememberSaveChoice(const QString &fileName, bool append, int scope);
    void setRememberedPassword(const QString &password);
    // A password is at hand to answer the service's request with.
    bool hasPassword() const { return m_password.has_value(); }
    // The password to remember at exit; nothing when the user did not ask.
    std::optional<QString> passwordToRemember() const { return m_passwordToRemember; }
    // The keyring the password is remembered in.
    static QString keyringService() { return QStringLiteral("sardon-sensorlog"); }
    // What the password dialog says when the keyring cannot remember the
    // password: once a run, nothing while the keyring answers.
    std::optional<QString> passwordNotice() const;

    // ------------------------------------------------------------ data source

    // Empties the store and the lists, drops the client, then loads the file
    // (source 0) or starts the client (source 1); source 2 does nothing.
    void OpenDataSource();
    QString windowTitle() const { return m_title; }
    bool fileLoaded() const { return m_fileLoaded; }
    bool isConnected() const;
    std::uint64_t bytesReceived() const;
    std::uint64_t bytesSent() const;

    const TSensorRecords &store() const { return m_store; }
    // For what keeps its resume points and display conversions in the
    // sensors (the graph's series) and the command line's export, which fills
    // the store itself. Nothing else changes the store behind the session.
    TSensorRecords &mutableStore() { return m_store; }
    const TConfigLists &lists() const { return m_lists; }

    // The rows of the main grid: store indices.
    const std::vector<int> &visibleSensors() const { return m_visible; }
    void rebuildVisibleSensors();
    // Sorting and filters apply to the service's data only.
    bool filtersEnabled() const { return m_settings.source == kSourceRemote; }

    // Add and restore-by-list follow the connection (or the loaded file).
    bool canAdd() const;
    bool canRestoreByList() const;

    // ---------------------------------------------------------- sensor commands

    // Routed by the data source: the file takes it at once; the service when
    // connected (its answer changes the store); otherwise nothing.
    void SendSensorCommand(std::uint8_t address, std::uint8_t loop, std::uint8_t state,
                           std::int32_t interval, std::uint8_t threshold);

    // ------------------------------------------------------------- password

    // The user's answer to passwordWanted.
    void answerPassword(const QString &password, bool remember);
    void cancelPassword();
    bool passwordPending() const { return m_passwordPending; }

    // ------------------------------------------------- workstation synchronisation

    // The graph's period now begins at this moment: with SYNCHACPARM on, the
    // workstation is asked for its settings and moved to the event of that
    // time. The asking happens on the link's own thread; the state tells how
    // it went. Steps while a request is under way are kept (the latest one
    // follows it); after a failure the workstation is asked again only once
    // the pause of TSyncRetry has passed.
    void periodBeganAt(double periodBegin);
    TSyncState syncState() const { return m_syncState; }
    // The workstation server to talk to (tests); the default one otherwise.
    // Set before the first synchronisation.
    void setWorkstationClassId(const QString &classId) { m_workstationClassId = classId; }
    // How long each workstation call may wait (tests); the suite's request timeout otherwise.
    void setWorkstationRequestTimeout(int ms) { m_workstationTimeoutMs = ms; }

    // ------------------------------------------------------------ graph

    // The period the graph shows at now, on a graph of graphWidth pixels:
    // the period setting applied, sliding periods moved by whole pixel steps.
    TPeriod applyPeriod(double now, int graphWidth);
    // The user chose a period on the graph (type 0 or 10): it becomes the
    // period setting.
    void choosePeriod(int periodType, double begin, double end);
    // The status bar's text for the period setting.
    QString periodText() const;

    // The five toggles of the graph menu; each changes its setting.
    enum class GraphToggle { MinMax, Averaged, Histogram, ScaleY, Convert };
    void toggleGraphOption(GraphToggle toggle);
    bool graphOptionOn(GraphToggle toggle) const;

    // One tick of the one-second timer. True when the period is due to be
    // re-applied; the data file has then been read up to its new end first.
    bool refreshTick();

    // The loading window's figures.
    const TLoadProgress &loadProgress() const { return m_load; }
    const TDataBlockReport &lastProblems() const { return m_problems; }

    // Handles received messages now (tests and benchmarks); the event loop
    // otherwise does it in slices of kDrainBudgetMs.
    void drainReceived();

signals:
    void connectionStateChanged(bool connected);
    void sensorsChanged();          // the visible list was rebuilt
    void dataChanged();             // values or states in the store changed
    void titleChanged(const QString &title);
    void passwordWanted();          // answer with answerPassword / cancelPassword
    void loadingShown();
    void loadingProgress();         // the figures of loadProgress() moved
    void loadingClosed();
    // A data file loads: done of total bytes read (0 at the start, total at the end).
    void fileLoadProgress(qint64 done, qint64 total);
    void fileLoadEnded();
    void noStorageFile();           // the service keeps no values: warn the user
    void failed(const QString &message);
    void connectionError(const QString &text); // transport texts, for the log and the status line
    void syncStateChanged(TSyncState state);
    void graphOptionsChanged();     // a graph menu toggle changed its setting
    void periodChanged();           // the period setting changed

private:
    void closeClient();
    void announceData();
    void onConnect();
    void onDisconnect();
    void scheduleDrain();
    void handleMessage(const QByteArray &message);
    void sendPassword(const QByteArray &scrambled);
    void setTitle(const QString &title);
    void setSyncState(TSyncState state);
    void rereadFile();
    void synchronise(double periodBegin);
    void synchronised(TSyncState state);

    QString m_settingsFile;
    QByteArray m_legacyPassword;                // scrambled, as an older version stored it
    TSensorlogSettings m_settings;
    TSensorRecords m_store;
    TConfigLists m_lists;
    TAdcIngest m_ingest;
    TLoadProgress m_load;
    TDataBlockReport m_problems;
    std::vector<int> m_visible;
    std::unique_ptr<TTcpClient> m_client;
    QString m_title;
    bool m_fileLoaded = false;
    AcpReadMark m_fileMark;                     // how far the data file is read, and which file it was
    TPeriodApplier m_periodApplier;
    long long m_tick = 0;

    std::optional<QByteArray> m_password;       // scrambled, to send for the rest of the run
    std::optional<QString> m_passwordToRemember;
    bool m_passwordSent = false;                // on this connection
    bool m_passwordPending = false;             // the user is being asked
    int m_connection = 0;                       // counts connections
    int m_pendingConnection = 0;                // the connection the user is asked for
    bool m_drainScheduled = false;

    QString m_workstationClassId;
    int m_workstationTimeoutMs;
    TSyncState m_syncState = TSyncState::Disabled;
    TSyncRetry m_syncRetry;
    std::optional<double> m_pendingBegin;          // a step that came while a request was under way
    std::unique_ptr<link::TR7700ClientThread> m_link;
};

// The window title for a source and the loaded file.
QString sensorlogTitle(const QString &file = {});

} // namespace sardon::sensorlog
