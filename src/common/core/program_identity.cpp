/*
 * Gives every program one name and version for QCoreApplication, the --version option and its
 * answer; addVersionOption returns the option so answerVersion can test it after parsing, and
 * showVersion prints whatever setProgramIdentity set.
 */
#include "common/core/program_identity.h"

#include "sardon_version.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace sardon {

QString suiteVersion()
{
    return QStringLiteral(SARDON_VERSION);
}

void setProgramIdentity(const QString &program)
{
    QCoreApplication::setApplicationName(program);
    QCoreApplication::setApplicationVersion(suiteVersion());
}

QCommandLineOption addVersionOption(QCommandLineParser &parser)
{
    QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Displays version information."));
    parser.addOption(version);
    return version;
}

void answerVersion(QCommandLineParser &parser, const QCommandLineOption &version)
{
    if (parser.isSet(version))
        parser.showVersion();
}

} // namespace sardon
