/*
 * Runs a backup or a comparison without a window and turns its outcome into one exit status.
 * RunCommand reads the stored login and password, connects a TDevtuneSession and waits for the
 * workstation's database if it is not yet loaded. It then hands the connected session to RunJob
 * and disconnects afterwards. RunJob writes report lines to out and messages to err, mapping each
 * way a job can end to one TExitStatus value.
 */
#include "devtune/backup/backup_command.h"

#include "common/core/error.h"
#include "common/core/registry.h"
#include "common/keyring/password_vault.h"
#include "common/link/UR7700Client.h"
#include "devtune/backup/installation_backup.h"
#include "devtune/session/devtune_session.h"
#include "devtune/session/devtune_settings.h"

#include <QEventLoop>
#include <QTimer>

namespace sardon::devtune::backup {

namespace {

// How long the command line waits for the workstation's database before it
// gives up (a nightly run must end).
constexpr int kDatabaseWaitMs = 10 * 60 * 1000;

std::string line(const QString &text) { return text.toStdString() + "\n"; }

} // namespace

int RunJob(TDevtuneSession &session, const TCommandOptions &options, std::string &out, std::string &err)
{
    TBackupOptions backupOptions;
    // Only a positive timeout overrides; zero or a negative value keeps the TBackupOptions
    // default.
    if (options.deviceTimeoutMs > 0)
        backupOptions.deviceTimeoutMs = options.deviceTimeoutMs;
    backupOptions.keys = options.keys;
    try {
        if (options.job == TCommandOptions::Job::Backup) {
            const TBackupResult result = BackupInstallation(session, options.folder, backupOptions);
            // Any end other than Written means no copy was finished, and it is reported as a lost
            // link rather than as a folder error.
            if (result.end != TBackupResult::End::Written) {
                err += line(QStringLiteral("devtune: связь с рабочей станцией потеряна, копия не записана"));
                return kExitNoLink;
            }
            out += line(QStringLiteral("Копия записана в %1: приборов %2, не прочитано %3")
                            .arg(result.folder)
                            .arg(result.index.Devices.size())
                            .arg(result.FailedCount()));
            // After the summary, each unread device gets a tab-separated line of address, type and
            // failure text.
            for (const TBackupEntry &e : result.index.Devices)
                if (e.Failed())
                    out += std::to_string(e.Address) + "\t" + e.Type + "\t" + e.FailureText() + "\n";
            // A written copy with any unread device exits with kExitDiffers; for example, 2 unread
            // of 40 gives 1, and none unread gives 0.
            return result.FailedCount() ? kExitDiffers : kExitEqual;
        }
        const TInstallationComparison comparison = CompareInstallation(session, options.folder, backupOptions);
        if (comparison.Cancelled) {
            err += line(QStringLiteral("devtune: связь с рабочей станцией потеряна, сравнение не закончено"));
            return kExitNoLink;
        }
        out += InstallationComparisonText(comparison);
        // Completeness is checked before equality, so a comparison that could not cover everything
        // never reports kExitEqual or kExitDiffers.
        if (!comparison.Complete())
            return kExitIncomplete;
        return comparison.Equal() ? kExitEqual : kExitDiffers;
    } catch (const sardon::Error &e) {
        err += line(QStringLiteral("devtune: ") + e.message());
        return kExitFolder;
    }
}

int RunCommand(const TCommandOptions &options, std::string &out, std::string &err)
{
    DevtuneSettings settings;
    QString password;
    try {
        // An empty registryFile uses the default settings store; otherwise the named file is read.
        sardon::Registry registry = options.registryFile.isEmpty() ? sardon::Registry() : sardon::Registry(options.registryFile);
        QString legacyPassword;
        settings.load(registry.openKey(kSettingsKeyPath, false), &legacyPassword);
        if (!settings.login.isEmpty()) {
            sardon::PasswordVault vault(QStringLiteral("sardon-devtune"));
            const std::optional<QString> saved = vault.read(settings.login);
            // The keyring's password wins, and the one settings.load returned is used only when
            // the keyring has none for this login.
            password = saved ? *saved : legacyPassword;
        }
    } catch (const std::exception &e) {
        // Any exception while reading the settings or the keyring counts as a usage error, not as
        // a link error.
        err += line(QStringLiteral("devtune: настройки не прочитаны: %1").arg(QString::fromUtf8(e.what())));
        return kExitUsage;
    }
    if (settings.login.isEmpty()) {
        err += line(QStringLiteral("devtune: в настройках нет имени оператора; подключитесь один раз из окна и сохраните пароль"));
        return kExitUsage;
    }

    TDevtuneSession session;
    if (!options.classId.isEmpty())
        session.client()->setClassID(options.classId);
    session.setFlags(settings.flags);
    session.routeLinkEvents();
    bool refused = false;
    // The handlers are connected before connectAs, so messages raised while connecting are already
    // captured in err.
    QObject::connect(&session, &TDevtuneSession::failed, [&err](const QString &title, const QString &message) {
        err += line(QStringLiteral("devtune: ") + (title.isEmpty() ? message : title + QStringLiteral(": ") + message));
    });
    QObject::connect(&session, &TDevtuneSession::rightsRefused, [&refused] { refused = true; });
    QObject::connect(&session, &TDevtuneSession::linkLost, [&err](const QString &m) { err += line(QStringLiteral("devtune: ") + m); });
    if (!session.connectAs(settings.login, password)) {
        err += line(QStringLiteral("devtune: нет связи с рабочей станцией под именем %1").arg(settings.login));
        return kExitNoLink;
    }
    if (session.connected() && !session.databaseLoaded()) {
        // The session waits for the database on its own and lists the
        // devices once it is loaded.
        QEventLoop loop;
        QObject::connect(&session, &TDevtuneSession::devicesListed, &loop, &QEventLoop::quit);
        QObject::connect(&session, &TDevtuneSession::linkChanged, &loop, [&loop](bool up) {
            if (!up)
                loop.quit();
        });
        // The wait ends on the device list, on the link going down, or after kDatabaseWaitMs. The
        // check below decides the result, not which of these ended the loop.
        QTimer::singleShot(kDatabaseWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // A refusal only adds a message; the exit status still comes from the connection and database
    // check that follows.
    if (refused)
        err += line(QStringLiteral("devtune: оператору %1 не разрешено конфигурирование").arg(settings.login));
    if (!session.connected() || !session.databaseLoaded())
        return kExitNoLink;
    const int status = RunJob(session, options, out, err);
    session.disconnectLink();
    return status;
}

} // namespace sardon::devtune::backup
