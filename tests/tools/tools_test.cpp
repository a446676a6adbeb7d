// The data tools run as a user runs them: their exit status, what they print
// and where, and odd inputs.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <set>

namespace {

// Result of one tool run: a timed-out run keeps every default (-1 and two empty texts), and a run
// that did not exit normally keeps -1 but still carries its output.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the tool from the build's bin folder with the given environment; on timeout the process
// is killed and waited for before the empty result is returned, so no child outlives the test.
ToolRun run(const char *tool, const QStringList &args, int timeoutMs = 30000,
            const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(SARDON_BINARY_DIR "/bin/") + QLatin1String(tool), args);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // A crashed process has no meaningful exit code, so it is reported as -1, which none of the
    // expected statuses 0, 1 or 2 can match.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Three inputs that are not a base must each exit 1 with their own phrase on stderr and nothing on
// stdout; the demo base under the build's data folder must then dump and report 3 plans.
TEST(GbaseDump, RefusesWhatIsNoBase)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("plain.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Each case gives a label for the failure message, the path handed to the tool and a phrase
    // the error must contain; the folder case expects the error to name ghbase.dat.
    const struct { const char *name; QString path; const char *says; } cases[] = {
        {"missing path", dir.filePath("none"), "no such folder"},
        {"a file", dir.filePath("plain.txt"), "not a folder"},
        {"a folder without a base", dir.path(), "ghbase.dat"},
    };
    for (const auto &c : cases) {
        const ToolRun r = run("gbasedump", {c.path});
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
    }
    const ToolRun demo = run("gbasedump", {QStringLiteral(SARDON_BINARY_DIR "/data/demo/gbase")});
    EXPECT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    EXPECT_TRUE(demo.out.contains(QLatin1String(": 3 plans"))) << demo.out.left(200).toStdString();
}

// Both gbase tools must exit 0 on --help and mention DIR in their usage text.
TEST(ToolHelp, GbaseToolsAnswerHelp)
{
    for (const char *tool : {"gbasedump", "gbasegen"}) {
        const ToolRun r = run(tool, {QStringLiteral("--help")});
        EXPECT_EQ(r.exitCode, 0) << tool;
        EXPECT_TRUE(r.out.contains(QLatin1String("DIR"))) << tool << ": " << r.out.toStdString();
    }
}

// Every program and tool as a user meets it on a terminal with no display
// and no runtime folder (a login over ssh, a build machine): the same help
// layout, the version, and 2 for an option it does not know, with nothing
// on standard error but the complaint.
TEST(CommandLine, EveryProgramAndToolAnswersAlike)
{
    // Only these four variables are removed from a copy of the inherited environment; everything
    // else, such as PATH, still reaches each program.
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        bare.remove(QLatin1String(name));
    int checked = 0;
    for (const char *program : {"devtune", "sensorlog", "sitedoc", "r7700sim", "acpgen", "acpdump", "gbasegen",
                                "gbasedump"}) {
        // Absent programs are skipped silently; the count check after the loop limits how many may
        // be absent.
        if (!QFile::exists(QStringLiteral(SARDON_BINARY_DIR "/bin/") + QLatin1String(program)))
            continue; // sitedoc is left out of builds without its libraries
        ++checked;
        const QString name = QLatin1String(program);

        const ToolRun help = run(program, {QStringLiteral("--help")}, 30000, bare);
        EXPECT_EQ(help.exitCode, 0) << program;
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: ") + name + QLatin1Char(' '))) << program;
        // What it is for, what it needs, then its options, in that order.
        const qsizetype needs = help.out.indexOf(QLatin1String("\n\nNeeds: "));
        const qsizetype options = help.out.indexOf(QLatin1String("\nOptions:\n"));
        EXPECT_GT(needs, help.out.indexOf(QLatin1Char('\n')) + 1) << program << ": no purpose before what it needs";
        // A missing Options block gives -1, so this fails both for no Options and for Options
        // placed before Needs.
        EXPECT_GT(options, needs) << program << ":\n" << help.out.toStdString();
        for (const char *option : {"-h, --help", "--version", "-v, --verbosity <LEVEL>"})
            EXPECT_TRUE(help.out.contains(QLatin1String(option))) << program << " lacks " << option;
        // Help goes wholly to stdout; any text at all on stderr fails.
        EXPECT_EQ(help.err, QString()) << program;

        const ToolRun version = run(program, {QStringLiteral("--version")}, 30000, bare);
        EXPECT_EQ(version.exitCode, 0) << program;
        // The version line opens with the program's own name and a space, the same prefix the
        // usage line uses after "Usage: ".
        EXPECT_TRUE(version.out.startsWith(name + QLatin1Char(' '))) << program << ": " << version.out.toStdString();
        EXPECT_EQ(version.err, QString()) << program;

        const ToolRun unknown = run(program, {QStringLiteral("--no-such-option")}, 30000, bare);
        // An unknown option must exit 2, leave stdout empty and put on stderr text with exactly
        // one newline, of the form "name: ..." and naming the option.
        EXPECT_EQ(unknown.exitCode, 2) << program;
        EXPECT_TRUE(unknown.err.startsWith(name + QLatin1String(": "))) << program << ": " << unknown.err.toStdString();
        EXPECT_TRUE(unknown.err.contains(QLatin1String("no-such-option"))) << program;
        EXPECT_EQ(unknown.err.count(QLatin1Char('\n')), 1) << program << ": " << unknown.err.toStdString();
        EXPECT_EQ(unknown.out, QString()) << program;
    }
    // Of the eight names at most one may be missing from the build; two or more absent programs
    // fail here.
    EXPECT_GE(checked, 7);
}

// Input that never ends (/dev/zero) and a short file of foreign text must both be refused with
// exit 1 inside 10 s, since a hang hits the timeout and yields -1; a missing file gets its own
// "cannot be opened" message.
TEST(AcpDump, RefusesEndlessAndForeignInputOnStandardError)
{
    QTemporaryDir dir;
    QFile foreign(dir.filePath("foreign.acp"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a data file at all");
    foreign.close();
    for (const QString &path : {QStringLiteral("/dev/zero"), dir.filePath("foreign.acp")}) {
        const ToolRun r = run("acpdump", {path}, 10000);
        EXPECT_EQ(r.exitCode, 1) << path.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String("not an .acp file"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << path.toStdString();
    }
    const ToolRun missing = run("acpdump", {dir.filePath("none.acp")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QLatin1String("cannot be opened")));
}

TEST(AcpDump, OffsetsStayAlignedPastAMillionAndSummaryNamesKinds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.acp");
    // Two sensors of 40000 samples each must give a file over 1 MB, so the dump's offsets reach
    // seven digits.
    const ToolRun gen = run("acpgen", {QStringLiteral("-o"), path, QStringLiteral("--sensors"), QStringLiteral("2"),
                                   QStringLiteral("--samples"), QStringLiteral("40000")});
    ASSERT_EQ(gen.exitCode, 0) << gen.err.toStdString();
    ASSERT_GT(QFile(path).size(), 1000000);

    const ToolRun dump = run("acpdump", {path});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    // Collects the index of the first space on every nonempty line; a single element 7 means every
    // offset column, short or past a million, has the same width.
    std::set<qsizetype> widths;
    const QStringList lines = dump.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines)
        widths.insert(line.indexOf(QLatin1Char(' ')));
    EXPECT_EQ(widths, (std::set<qsizetype>{7})) << "one column width for every offset of a 1 MB file";
    // The last line starting with 1 shows the dump reached offsets of seven digits rather than
    // stopping early.
    EXPECT_TRUE(lines.last().startsWith(QLatin1Char('1'))) << lines.last().toStdString();

    const ToolRun summary = run("acpdump", {QStringLiteral("--summary"), path});
    ASSERT_EQ(summary.exitCode, 0);
    // The summary must list the settings kind with any count, exactly 40000 samples and one loop
    // type, in that order.
    EXPECT_TRUE(summary.out.contains(QRegularExpression(QStringLiteral("settings x\\d+ sample x40000 loop type x1"))))
        << summary.out.toStdString();
}

} // namespace
