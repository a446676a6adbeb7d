#include "sitedoc/server/base_file_writer.h"

#include "common/core/error.h"
#include "common/core/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace sardon::sitedoc::server {

namespace {
// Files are written in the pieces the base always travelled in.
constexpr qsizetype kPiece = 50000;
} // namespace

std::optional<TBaseFileName> classifyBaseFileName(const QByteArray &received)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(?:(ghbase|fotbase)\\.dat|([megykp])([0-9]{1,9})\\.(?:dat|emf|bmp))$"),
        QRegularExpression::CaseInsensitiveOption);
    // Only ASCII can match; anything else (a Windows-1251 letter, a control byte) is refused.
    for (char c : received)
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E)
            return std::nullopt;
    const QString text = QString::fromLatin1(received);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    TBaseFileName name;
    name.fileName = text.toLower();
    if (match.capturedLength(1) > 0) {
        name.kind = TBaseFileName::Kind::Index;
    } else {
        const QChar prefix = match.captured(2).at(0).toLower();
        if (prefix == QLatin1Char('m') || prefix == QLatin1Char('p')) {
            name.kind = TBaseFileName::Kind::Plan;
            name.plan = match.captured(3).toInt();
        }
    }
    return name;
}

void TBaseFolderWriter::write(const TBaseFileName &name, const char *data, qsizetype size) const
{
    const QString operation = QStringLiteral("TfrmClientCSO.WriteFile");
    if (!QDir().mkpath(m_folder))
        throw Error(operation, QStringLiteral("Каталог не создан: ") + m_folder);
    const QString path = QDir(m_folder).filePath(name.fileName);
    // A link planted under a base file's name would send the bytes elsewhere:
    // the base folder holds plain files only.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path))
        throw Error(operation, QStringLiteral("Ошибка записи файла ") + path);
    io::ReplacementFile file(path);
    bool ok = file.open();
    for (qsizetype at = 0; ok && at < size; at += kPiece)
        ok = io::writeAll(file.fd(), data + at, size_t(qMin(kPiece, size - at)));
    if (!ok || !file.commit()) {
        file.discard();
        throw Error(operation, QStringLiteral("Ошибка записи файла ") + path);
    }
}

} // namespace sardon::sitedoc::server
