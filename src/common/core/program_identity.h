#pragma once
// Who a running program is: its name and the suite's version, so that
// --version, the about window and the logs agree on both.

#include <QCommandLineOption>
#include <QString>

class QCommandLineParser;

namespace sardon {

// The suite's version, "major.minor.patch", taken from the build's project
// version.
QString suiteVersion();

// Names the running program (QCoreApplication's application name) and gives
// it the suite's version (its application version). Safe to call before the
// application object exists, so that a program answering --help or
// --version before it opens a display reports the same.
// program is the executable's name ("devtune", "r7700sim", "acpgen").
void setProgramIdentity(const QString &program);

// Adds --version to a program's options. Only the long name: -v is the
// verbosity option of the suite's programs, and QCommandLineParser's own
// addVersionOption() would take -v as well (and be refused beside it).
// The caller answers it after parsing with answerVersion().
QCommandLineOption addVersionOption(QCommandLineParser &parser);

// When --version was given: prints "<program> <version>" to standard output
// and exits with code 0 (QCommandLineParser::showVersion()).
void answerVersion(QCommandLineParser &parser, const QCommandLineOption &version);

} // namespace sardon
