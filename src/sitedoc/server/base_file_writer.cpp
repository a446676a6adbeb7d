#include "sitedoc/server/base_file_writer.h"

#include "sitedoc/server/app_message.h"

#include "common/core/error.h"
#include "common/core/file_io.h"
#include "common/core/text_codec.h"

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
    // A name is written as the folder's own file only when it cannot mean
    // anything else: no path separator, no "." or ".." nor a hidden name, no
    // control byte, no more than the list's name field holds.
    if (received.isEmpty() || received.size() > kListedNameWidth || received.startsWith('.'))
        return std::nullopt;
    for (char c : received) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\')
            return std::nullopt;
    }
    static const QRegularExpression pattern(
        QStringLiteral("^(?:(ghbase|fotbase)\\.dat|([megykp])([0-9]{1,9})\\.(?:dat|emf|bmp))$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString text = text::fromCp1251ToQString(received.toStdString());
    TBaseFileName name;
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        // Not a file the base is read from, but the list's own: kept as sent.
        name.kind = TBaseFileName::Kind::Plain;
        name.fileName = text;
        return name;
    }
    // The loader looks for the base's files in lower case.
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
