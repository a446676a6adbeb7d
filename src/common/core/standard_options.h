#pragma once
// The options every program of the suite answers alike: -h/--help, --version
// and -v/--verbosity LEVEL. They are answered before any window exists, so
// that help, the version or a wrong option need no display.

#include <QCommandLineOption>

#include <optional>

class QCommandLineParser;
class QString;

namespace sardon {

// The part of --help above the options, the same for every program and
// tool: what it is for, then what it needs to do its work, then any further
// text (command-line forms, exit statuses). The man pages are made from
// this help, so it is the one description of the command line.
void describeProgram(QCommandLineParser &parser, const QString &purpose, const QString &needs,
                     const QString &details = {});

class StandardOptions
{
public:
    // Adds the three options to parser; the program adds its own after them.
    explicit StandardOptions(QCommandLineParser &parser, int defaultLevel = 0);

    // Parses the program's arguments. Returns the status to exit with now -
    // 0 after printing the help or the version, 2 after saying on standard
    // error what is wrong - or nullopt once the log level is applied and the
    // program goes on.
    std::optional<int> parse(int argc, char **argv);

private:
    QCommandLineParser &m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QCommandLineOption m_verbosity;
};

} // namespace sardon
