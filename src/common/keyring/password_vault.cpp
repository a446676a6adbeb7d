/*
 * Turns QtKeychain's asynchronous jobs into blocking calls. Each method builds a job keyed by the
 * login under the program's service and runs it to the end in a local event loop, waiting at most
 * three seconds. It records any failure reason in m_error. The environment switch, read once in
 * the constructor, makes every call fail or do nothing without touching the keyring.
 */
#include "common/keyring/password_vault.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

namespace sardon {
namespace {

const QString kDisabledText = QStringLiteral("хранилище паролей отключено");

// A keyring that does not answer must not freeze the program.
constexpr int kKeyringTimeoutMs = 3000;

// Runs a keychain job to its end in a local event loop; false on timeout.
bool runJob(QKeychain::Job &job)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // If the job never finishes, the timer quits the loop and finished stays false, which the
    // callers treat as a keyring that does not answer.
    QTimer::singleShot(kKeyringTimeoutMs, &loop, &QEventLoop::quit);
    // The job lives on the caller's stack, so it must not delete itself after finishing.
    job.setAutoDelete(false);
    job.start();
    // A job that finished inside start() has already set finished; entering exec() then would wait
    // for the whole timeout.
    if (!finished)
        loop.exec();
    return finished;
}

} // namespace

PasswordVault::PasswordVault(QString service)
    : m_service(std::move(service))
    , m_disabled(qEnvironmentVariable("SARDON_NO_KEYRING") == QLatin1String("1"))
{
}

std::optional<QString> PasswordVault::read(const QString &login)
{
    if (m_disabled || login.isEmpty())
        return std::nullopt;
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(login);
    if (!runJob(job) || job.error() != QKeychain::NoError) {
        m_error = job.errorString();
        return std::nullopt;
    }
    return job.textData();
}

bool PasswordVault::write(const QString &login, const QString &password)
{
    if (m_disabled) {
        m_error = kDisabledText;
        return false;
    }
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(login);
    job.setTextData(password);
    if (!runJob(job)) {
        m_error = QStringLiteral("хранилище паролей не отвечает");
        return false;
    }
    if (job.error() != QKeychain::NoError) {
        m_error = job.errorString();
        return false;
    }
    return true;
}

bool PasswordVault::isAvailable()
{
    if (m_disabled) {
        m_error = kDisabledText;
        return false;
    }
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(QStringLiteral("sardon-keyring-probe"));
    if (!runJob(job)) {
        m_error = QStringLiteral("хранилище паролей не отвечает");
        return false;
    }
    // EntryNotFound for the probe key still proves the keyring answered, so it counts as
    // available.
    if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound)
        return true;
    m_error = job.errorString();
    return false;
}

void PasswordVault::remove(const QString &login)
{
    if (m_disabled || login.isEmpty())
        return;
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(login);
    // The outcome is ignored: remove reports nothing and leaves m_error as it was.
    runJob(job);
}

} // namespace sardon
