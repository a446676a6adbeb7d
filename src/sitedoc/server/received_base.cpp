#include "sitedoc/server/received_base.h"

#include "sitedoc/server/logging.h"

#include "common/core/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>

namespace sardon::sitedoc::server {

namespace {

const QString kOperation = QStringLiteral("TfrmClientCSO.ReplaceBase");

// The folder itself, not a link to it: the received base is made beside the
// real folder, on the same file system, so that they can change places.
QString realFolder(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    return canonical.isEmpty() ? clean : canonical;
}

bool renamePath(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

TReceivedBase::TReceivedBase(const QString &baseFolder)
    : m_folder(realFolder(baseFolder))
    , m_receiving(m_folder + QStringLiteral(".receiving"))
{
}

void TReceivedBase::begin()
{
    // Something else where the base folder should be is not ours to replace.
    const QFileInfo current(m_folder);
    if (current.exists() && !current.isDir())
        throw Error(QStringLiteral("TfrmClientCSO.WriteFile"), QStringLiteral("Каталог не создан: ") + m_folder);
    QDir(m_receiving).removeRecursively();
    if (!QDir().mkpath(m_receiving))
        throw Error(QStringLiteral("TfrmClientCSO.WriteFile"), QStringLiteral("Каталог не создан: ") + m_receiving);
    m_open = true;
}

void TReceivedBase::write(const TBaseFileName &name, const char *data, qsizetype size)
{
    if (!m_open)
        begin();
    TBaseFolderWriter(m_receiving).write(name, data, size);
}

void TReceivedBase::commit()
{
    if (!m_open)
        return;
    const QByteArray receiving = QFile::encodeName(m_receiving);
    const QByteArray folder = QFile::encodeName(m_folder);
    const QFileInfo current(m_folder);
    if (current.exists() && !current.isDir())
        throw Error(QStringLiteral("TfrmClientCSO.WriteFile"), QStringLiteral("Каталог не создан: ") + m_folder);
    if (!current.exists()) {
        QDir().mkpath(QFileInfo(m_folder).absolutePath());
        if (!renamePath(m_receiving, m_folder))
            throw Error(kOperation, QStringLiteral("Ошибка записи каталога ") + m_folder);
    } else if (::renameat2(AT_FDCWD, receiving.constData(), AT_FDCWD, folder.constData(), RENAME_EXCHANGE) == 0) {
        // The old base now lies where the new one was received.
        if (!QDir(m_receiving).removeRecursively())
            qCWarning(lcServerLink) << "the replaced base was not removed:" << m_receiving;
    } else {
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            throw Error(kOperation, QStringLiteral("Ошибка записи каталога ") + m_folder);
        // A file system that cannot exchange two names: the old base is put
        // aside first and brought back when the new one cannot take its place.
        const QString aside = m_folder + QStringLiteral(".replaced");
        QDir(aside).removeRecursively();
        if (!renamePath(m_folder, aside))
            throw Error(kOperation, QStringLiteral("Ошибка записи каталога ") + m_folder);
        if (!renamePath(m_receiving, m_folder)) {
            renamePath(aside, m_folder);
            throw Error(kOperation, QStringLiteral("Ошибка записи каталога ") + m_folder);
        }
        QDir(aside).removeRecursively();
    }
    m_open = false;
}

} // namespace sardon::sitedoc::server
