#pragma once
// devtune's controller without widgets: the link to the workstation, the
// dispatch of its XML events, the wait every device command runs under, and
// the protocol state (connected, database loaded, rights, the device list).
// The window calls it and shows what its signals say.

#include "common/link/UR7700PublicClient.h"
#include "common/xml/USimpleXMLParser.h"
#include "devtune/core/apply_values.h"
#include "devtune/core/device_tree.h"
#include "devtune/core/prog_journal.h"
#include "devtune/session/dev_tree_model.h"
#include "devtune/session/devtune_settings.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sardon::link {
class TR7700Client;
}
namespace sardon {
class PasswordVault;
}

namespace sardon::devtune {

class TDevtuneSession : public QObject
{
    Q_OBJECT

public:
    // How a wait for an answer ended.
    // TimedOut: a series gave the device its time and went on without it.
    enum class WaitEnd { Answered, Cancelled, LinkLost, TimedOut };

    // Shows the wait for `title` and returns once the session has ended it
    // (waitEnded) or the operator cancelled it (then it returns false). The
    // window shows its modal wait dialog; without one the session runs a
    // local event loop until the answer arrives or cancelWait() is called.
    using Waiter = std::function<bool(const QString &title)>;

    static constexpr int kRequestTimeoutMs = link::kRequestTimeoutMs;

    explicit TDevtuneSession(QObject *parent = nullptr);
    ~TDevtuneSession() override;

    sardon::link::TR7700Client *client() const { return m_client; }

    // --- settings ---
    // The program's settings: read from the registry file (empty: the
    // default one) and the keyring before the window is built, kept here
    // while it runs, written back by shutdown(). Until loaded, defaults.
    void loadSettings(const QString &registryFile = {});
    const DevtuneSettings &settings() const { return m_settings; }
    // What the settings dialog edited: the window's place, its left width
    // and the login stay as they are.
    void applyEditedSettings(const DevtuneSettings &edited);
    void setSetting(SettingsFlag flag, bool on);
    void setLeftWidth(int width);
    void setExportIndex(int index);
    // The login the operator asked to be remembered; its password goes to
    // the keyring (a warning in the log when the keyring refuses it).
    void rememberLogin(const QString &login, const QString &password);
    // The notice that the keyring cannot keep a password, once a run.
    std::optional<QString> takeKeyringNotice();
    // The window is closing: its place is kept, the settings and the
    // password are written, the link goes.
    void shutdown(const QRect &bounds, int leftWidth);
    bool connected() const;
    bool databaseLoaded() const { return m_databaseLoaded; }
    TDevTree &devices() { return m_devices; }
    const TDevTree &devices() const { return m_devices; }
    // The key tree: the same devices (shared TDevice objects), their keys.
    TDevTree &keys() { return m_keys; }
    const TDevTree &keys() const { return m_keys; }
    // The two trees as item models, for views to show; each follows its
    // tree as the session changes it.
    TDevTreeModel *deviceModel() const { return m_deviceModel.get(); }
    TDevTreeModel *keyModel() const { return m_keyModel.get(); }
    // The change journal, stored and live.
    const TProgJournal &journal() const { return m_journal; }

    // The stored "Flags" (reading all levels).
    void setFlags(std::uint32_t flags) { m_flags = flags; }
    void setWaiter(Waiter waiter);
    // The reader whose access events fill a key code: device address and
    // reader number (0 any, 1, 2).
    void setReader(int address, int number)
    {
        m_readerAddress = address;
        m_readerNumber = number;
    }
    // The tree icon of a listed device (the window's image list); the
    // session stores it in the device's node.
    void setDeviceIconIndex(std::function<int(const TDevice &)> iconIndex) { m_iconIndex = std::move(iconIndex); }

    bool isWaiting() const { return m_waitState == WaitState::Waiting; }
    QString waitTitle() const { return isWaiting() ? m_waitTitle : QString(); }
    // The operator gave up waiting (used by the local waiter; the window's
    // dialog reports its cancel through the waiter's result).
    void cancelWait();

    // Routes the link's events and close notice to xmlEvents()/closeServer().
    // The window routes them through its own handlers instead.
    void routeLinkEvents();

    // --- connecting ---
    // Activates the link under `login`; when it is up, sets the event filter
    // and either starts work or, once the event loop runs, waits for the
    // workstation's database. False when the link could not be activated.
    bool connectAs(const QString &login, const QString &password);
    void disconnectLink();
    // The workstation's close notice (or its disappearance): the link goes
    // whether or not the server still answers.
    void closeServer();

    // --- devices ---
    void loadDeviceList();
    void searchDevices();
    // Asks for a device's description and waits for it; true once loaded.
    bool loadDescription(int address);
    // Reads the values below `node` (see ReadCommand).
    void readParameters(const TDevNode &node);
    // Writes the value the operator accepted for row `rowName` of the
    // document of the node with `key`. False when it was not sent (the value
    // is refused before anything goes out); the reason is in `refusal`.
    bool writeValue(int key, const QString &rowName, const QString &value, QString *refusal = nullptr);
    void writeDefault(int key, const QString &rowName);
    // Writes each (parameter node key, shown value) with the ordinary write
    // command, one wait after another, the wait's bar showing the series'
    // progress. Stops at a cancelled or failed command, a lost link or an
    // emptied tree; returns how many were written.
    int writeParameters(const std::vector<std::pair<int, std::string>> &values);

    // --- series over many devices (backup, comparison) ---
    // How reading one device whole ended. Read may carry a note in `why`
    // (values the parameters refused; those stay unread).
    struct TDeviceReading
    {
        enum class End { Read, Failed, Cancelled, LinkLost };
        End end = End::Failed;
        QString why;
        // Keys only: the device answered that it has no key format (a
        // device that is not an access-control device); `why` says so.
        bool noKeys = false;
    };
    // Reads device `address` whole (its description first, when not loaded)
    // without boxes: an error answer, a refused command or a device that
    // gives no answer within `timeoutMs` (its task is cancelled) come back in
    // `why`, so that a series can list them and go on.
    TDeviceReading readDeviceWhole(int address, int timeoutMs);
    // Reads device `address`'s key format and keys into the key tree, as
    // readDeviceWhole reads its values: quietly, within `timeoutMs`. Read
    // may carry refused key values in `why`.
    TDeviceReading readDeviceKeys(int address, int timeoutMs);
    // While a series runs, the wait's bar shows `done` of `total` steps plus
    // the current command's share; total 0 ends it.
    void setSeriesProgress(int done, int total)
    {
        m_seriesDone = done;
        m_seriesTotal = total;
    }

    // --- keys ---
    // Asks for a device's key format and keys under one wait; true once its
    // keys are loaded.
    bool loadKeys(int address);
    void addKey(int address);
    void deleteAllKeys(int address);
    // The operator's value for row `rowName` of the keys page of the node
    // with `key` (a key or a key parameter). False when it was not sent;
    // the reason is in `refusal` when it is the operator's to know.
    bool writeKeyValue(int key, const QString &rowName, const QString &value, QString *refusal = nullptr);
    // The default of the parameter at `row` of the keys page: the local
    // value changes at once, and the device is told.
    void writeKeyDefault(int key, int row);
    // Waits for a key presented at the configured reader; its code, or
    // none when the operator gave up.
    std::optional<QString> readKeyCode();
    bool readingKey() const { return m_readingKey; }

    // --- device commands ---
    void queryTypeVersion(int address);
    void resetDevice(int address);
    void changeAddress(int oldAddress, int newAddress);

    // --- events ---
    void xmlEvents(const std::string &text);

Q_SIGNALS:
    void linkChanged(bool connected);
    // The settings changed (loaded, edited, a flag toggled).
    void settingsChanged();
    // The device list is about to be emptied (nodes go); then it is empty.
    void devicesAboutToClear();
    void devicesCleared();
    void deviceAdded(sardon::devtune::TDevNode *node);
    // All devices of a list or a search step are in: roots expand.
    void devicesListed();
    // A device's description arrived and built its subtree.
    void descriptionLoaded(sardon::devtune::TDevNode *deviceNode);
    // Values of a device changed: by a reading's answer (device node) or a
    // live change (the nodes its path walked through).
    void valuesChanged(const std::vector<const sardon::devtune::TDevNode *> &nodes);
    void waitStarted(const QString &title);
    void waitProgress(const QString &percentText);
    void waitEnded(sardon::devtune::TDevtuneSession::WaitEnd end);
    void journalCleared();
    // A record went into the journal.
    void journalAppended(const sardon::devtune::TProgEventRecord *record);
    // A device's keys were (re)loaded: its key-tree node.
    void keysLoaded(sardon::devtune::TDevNode *keyDeviceNode);
    // Key nodes changed by a journal event: structure (keys added or
    // removed below the device, nodes[0]) or values of the nodes walked.
    void keysChanged(const std::vector<const sardon::devtune::TDevNode *> &nodes, bool structure);
    // A device's type, version or address changed (both trees' node texts
    // are set); oldAddress is the one it had before.
    void deviceChanged(sardon::devtune::TDevNode *deviceNode, int oldAddress);
    // The operator's to know: a refused command, a failed request, an answer's
    // error, values the model refused. `title` names what was being done.
    void failed(const QString &title, const QString &message);
    // The rights query said no; the link has been dropped.
    void rightsRefused();
    // The link went without the operator asking (close notice, server gone).
    void linkLost(const QString &message);

private:
    // A value holding '"' would change the command's structure, and one the
    // parameter's type cannot hold would be stored by the device but never
    // shown: neither is sent, and `refusal` says why in the operator's words.
    static bool refusedValue(const TParam *param, const QString &value, QString *refusal);
    // What a failed call of the link means, in the operator's words.
    QString operatorText(const std::string &linkError);

    enum class WaitState { Idle, Waiting, Answered, Cancelled, LinkLost, TimedOut };
    struct QuietScope;
    struct Routes;

    void linkDropped();
    void waitForDatabase();
    void startWork();
    void clearDevices();
    void addDevice(std::unique_ptr<TDevice> device);

    // The request's answer text, or none after a failure (reported).
    std::optional<std::string> request(const std::string &command, const QString &title);
    // Request, then the wait titled `title`; cancelling sends the cancel
    // command. True when the answer ended the wait.
    bool requestAndWait(const std::string &command, const QString &title);
    // How the wait ended (never Idle or Waiting).
    WaitState runWait(const QString &title);
    void finishWait(const QString &title);
    void endWait(WaitState state);

    // Handlers, found through tables by document element and by name.
    void onAnswer();
    void onProgress();
    void onEvent();
    void onDatabase();
    void answerCancelTask();
    void answerDescription();
    void answerRead();
    void answerWrite();
    void answerSearch();
    void answerChangeAddress();
    void answerKeyFormat();
    void answerReadKeys();
    void progressSearch();
    void progressRead();
    void eventProgramming();
    void eventJournal();
    void eventKeyCode();
    void databaseCleared();
    void eventsCleared();
    void databaseLoadedNotice();
    void answerReset();
    void answerKeyCommand();
    // Journal: an event of the current parser, live or stored.
    void recordEvent(TSimpleXMLNavigator &event, bool live);
    void applyLiveChange(const TProgEventRecord &record);
    void readStoredEvents();
    void clearJournal();
    // The reader's access event while a key code is awaited.
    void takeAccessEvent();
    // The key format and keys questions, then one wait for the keys' answer;
    // true when that answer ended it.
    bool requestKeys(int address, const QString &title);
    // Sends a key command and waits; false when the device is unknown.
    void keyCommand(const std::string &command, const char *title);
    // The "Ошибка" of the current answer, shown under its command's name.
    void reportAnswerError();
    void noteRefusals(const std::vector<TApplyError> &errors);
    // The operator's to know, or, while a series reads quietly, the series'.
    void report(const QString &title, const QString &message);
    TDeviceReading readingEnd(unsigned generation, const QString &fallback) const;
    void reportRefusals();

    sardon::link::TR7700Client *m_client;
    DevtuneSettings m_settings;
    QString m_registryFile;
    std::unique_ptr<sardon::PasswordVault> m_vault;
    // A plain-text password an older version left in the settings file; it
    // stays there until the keyring has taken it.
    QString m_legacyPassword;
    TSimpleXMLParser m_xml;
    TDevTree m_devices;
    TDevTree m_keys;  // cleared before m_devices, whose nodes own the devices
    // Declared after the trees: they go before them.
    std::unique_ptr<TDevTreeModel> m_deviceModel;
    std::unique_ptr<TDevTreeModel> m_keyModel;
    TProgJournal m_journal;
    TSimpleXMLParser m_infoXml;  // answers asked for while an event is handled
    int m_readerAddress = 1;
    int m_readerNumber = 0;
    bool m_readingKey = false;
    QString m_keyCode;
    std::uint32_t m_flags = 0x70;
    bool m_databaseLoaded = false;
    // Grows whenever the device list is emptied: what a synchronous request
    // set out to fill may have gone while it was away.
    unsigned m_generation = 0;
    std::vector<TApplyError> m_refusals;
    Waiter m_waiter;
    std::function<int(const TDevice &)> m_iconIndex;
    WaitState m_waitState = WaitState::Idle;
    QString m_waitTitle;
    QString m_answerName;   // the command the current "Ответ" names
    WaitState m_lastWaitEnd = WaitState::Idle; // of the last requestAndWait
    // A series reading quietly: failures are kept here, not shown; waits end
    // after m_waitTimeoutMs (0: they wait for the operator).
    bool m_quiet = false;
    QString m_quietError;
    int m_waitTimeoutMs = 0;
    int m_seriesDone = 0;
    int m_seriesTotal = 0;
};

} // namespace sardon::devtune
