/*
 * Registers and answers the options every program shares. describeProgram builds the description
 * text at the top of --help, and the StandardOptions constructor adds help, version and verbosity
 * to the caller's parser. parse then works in order: syntax errors, then help or version, then the
 * verbosity check, and only after all of these does it apply the log level. The program's own
 * options must be added before parse, which reads the whole argument list at once.
 */
#include "common/core/standard_options.h"

#include "common/core/logging.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace sardon {

namespace {

QStringList argumentList(int argc, char **argv)
{
    // argv is decoded with the local 8-bit encoding, so parsing needs no application object.
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

} // namespace

void describeProgram(QCommandLineParser &parser, const QString &purpose, const QString &needs,
                     const QString &details)
{
    // Purpose "Logs sensors" with needs "a sensor" gives "Logs sensors\n\nNeeds: a sensor".
    // Details follow after another blank line only when given.
    QString text = purpose + QStringLiteral("\n\nNeeds: ") + needs;
    if (!details.isEmpty())
        text += QStringLiteral("\n\n") + details;
    parser.setApplicationDescription(text);
}

StandardOptions::StandardOptions(QCommandLineParser &parser, int defaultLevel)
    : m_parser(parser)
    , m_help(QStringList{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit."))
    // Only the long name: -v is the verbosity.
    , m_version(QStringLiteral("version"), QStringLiteral("Show the version and exit."))
    , m_verbosity(QStringList{QStringLiteral("v"), QStringLiteral("verbosity")},
                  QStringLiteral("Log level: 0 warnings and errors, 1 also info, 2 also debug."),
                  QStringLiteral("LEVEL"), QString::number(defaultLevel))
{
    // Added first, so these three head the option list in --help.
    m_parser.addOptions({m_help, m_version, m_verbosity});
}

std::optional<int> StandardOptions::parse(int argc, char **argv)
{
    const QByteArray program = QCoreApplication::applicationName().toLocal8Bit();
    // Unknown options or missing option values end the program with status 2.
    if (!m_parser.parse(argumentList(argc, argv))) {
        std::fprintf(stderr, "%s: %s\n", program.constData(), qPrintable(m_parser.errorText()));
        return 2;
    }
    if (m_parser.isSet(m_help) || m_parser.isSet(m_version)) {
        // The parser needs an application object for its usage line.
        std::unique_ptr<QCoreApplication> console;
        if (!QCoreApplication::instance())
            console = std::make_unique<QCoreApplication>(argc, argv);
        // When both are given, help wins over version.
        QString text = m_parser.isSet(m_help)
            ? m_parser.helpText()
            : QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()
                + QLatin1Char('\n');
        // The usage line names the program, not the path it was started by:
        // the manual pages are made from this text in the build tree.
        const QString usage = QStringLiteral("Usage: ");
        const QStringList arguments = QCoreApplication::arguments();
        // Started as "./build/bin/tool", the help begins "Usage: ./build/bin/tool"; the path is
        // replaced by the application name only when the text starts exactly that way.
        if (!arguments.isEmpty() && text.startsWith(usage + arguments.constFirst()))
            text.replace(usage.size(), arguments.constFirst().size(), QCoreApplication::applicationName());
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    bool numeric = false;
    const int level = m_parser.value(m_verbosity).toInt(&numeric);
    // Without -v the default level is checked here too; "abc" or 3 exits with status 2.
    if (!numeric || level < 0 || level > 2) {
        std::fprintf(stderr, "%s: --verbosity takes 0, 1 or 2\n", program.constData());
        return 2;
    }
    applyVerbosity(level);
    return std::nullopt;
}

} // namespace sardon
