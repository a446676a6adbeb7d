/*
 * Runs the report command line end to end. The suite first writes a demo graphic base from a JSON
 * description. Each test then parses its arguments with the report options, points the base folder
 * and report root at temporary folders, and calls runReportCommandLine with captured output and
 * error text and an optional console loader. The tests check which files land where, what is said
 * with and without console data, and the exit status for bad options, a missing base, failed
 * reports and success.
 */
#include "sitedoc/reports/report_command_line.h"

#include "gbase_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sardon::sitedoc;
using namespace sardon::sitedoc::reports;

namespace {

// The demo base written once for the whole suite.
class ReportCommandLine : public ::testing::Test
{
protected:
    // The base is written once per suite and deleted in TearDownTestSuite; s_base is a static
    // pointer so it outlives the fixture object of each test.
    static void SetUpTestSuite()
    {
        s_base = new QTemporaryDir;
        QFile description(QStringLiteral(SARDON_SOURCE_DIR "/data/demo/gbase/demo_base.json"));
        ASSERT_TRUE(description.open(QIODevice::ReadOnly));
        gen::GraphicBaseWriter::write(s_base->path(), gen::parseBaseDescription(description.readAll()));
    }
    static void TearDownTestSuite()
    {
        delete s_base;
        s_base = nullptr;
    }

    // Runs the command line once with these arguments and returns its exit status, or -1 if the
    // arguments do not parse.
    int run(QStringList arguments, const ConsoleLoader &console = {})
    {
        QCommandLineParser parser;
        addReportOptions(parser);
        // The parser treats the first element as the program name, so one is put in front of the
        // real arguments.
        arguments.prepend(QStringLiteral("sitedoc"));
        if (!parser.parse(arguments))
            return -1;
        // The buffers are cleared on each call, so checks see only this run's messages.
        m_out.clear();
        m_err.clear();
        QTextStream out(&m_out);
        QTextStream err(&m_err);
        ReportCommandDefaults defaults;
        defaults.baseFolder = s_base->path();
        // With no --output option, reports go under this REPORT folder inside the test's own
        // temporary folder.
        defaults.settings.reportRoot = m_output.path() + QStringLiteral("/REPORT/");
        return runReportCommandLine(parser, defaults, out, err, console);
    }
    // Lists only file names, sorted, so comparisons do not depend on the order of the directory
    // listing.
    QStringList written(const QString &dir) const { return QDir(dir).entryList(QDir::Files, QDir::Name); }

    static QTemporaryDir *s_base;
    QTemporaryDir m_output;
    QString m_out;
    QString m_err;
};

QTemporaryDir *ReportCommandLine::s_base = nullptr;

// With the default empty loader there is no console data, so the console reports are built from
// the graphic base and a note goes to the error stream.
TEST_F(ReportCommandLine, AllWritesTheThreeReportsAndSaysWhere)
{
    const QString out = m_output.path() + QStringLiteral("/out");
    EXPECT_EQ(run({QStringLiteral("--report"), QStringLiteral("all"), QStringLiteral("--output"), out}),
              kReportsWritten)
        << m_err.toStdString();
    const QStringList files = written(out);
    EXPECT_TRUE(files.contains(QStringLiteral("plans.htm")));
    EXPECT_TRUE(files.contains(QStringLiteral("frazd.htm")));
    EXPECT_TRUE(files.contains(QStringLiteral("fpult.htm")));
    // The all-plans report also writes its image, mp0.bmp.
    EXPECT_TRUE(files.contains(QStringLiteral("mp0.bmp")));
    EXPECT_TRUE(m_out.contains(QStringLiteral("Отчет:") + out + QStringLiteral("/plans.htm")));
    // Without console data the console reports are made from nothing, and that is said.
    EXPECT_TRUE(m_err.contains(QStringLiteral("graphic base alone")));
}

// Two --report options and txt format, with no --output, put every file into a single dated folder
// under REPORT whose name starts with 'A'.
TEST_F(ReportCommandLine, FormatsAndThePlanReportGoToTheDatedFolderByDefault)
{
    EXPECT_EQ(run({QStringLiteral("--report"), QStringLiteral("plan:1"), QStringLiteral("--report"),
                   QStringLiteral("logical"), QStringLiteral("--format"), QStringLiteral("txt")}),
              kReportsWritten);
    const QDir report(m_output.path() + QStringLiteral("/REPORT"));
    const QStringList dated = report.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(dated.size(), 1);
    EXPECT_TRUE(dated[0].startsWith(QLatin1Char('A')));
    const QStringList files = written(report.filePath(dated[0]));
    // plan:1 gives plan.txt with image 0.bmp, so plans count from 1 on the command line but from 0
    // in image names.
    EXPECT_EQ(files, (QStringList{QStringLiteral("0.bmp"), QStringLiteral("frazd.txt"), QStringLiteral("plan.txt")}));
}

// The loader fills the model's console zones and returns true, which also keeps the
// unreachable-workstation message out.
TEST_F(ReportCommandLine, TheConsoleLoaderFillsTheConsoleReports)
{
    const QString out = m_output.path() + QStringLiteral("/out");
    const ConsoleLoader console = [](PlanModel &model) {
        model.pultZones = {TPultObject{"7", "Склад", 0, 0, {}}};
        return true;
    };
    EXPECT_EQ(run({QStringLiteral("--report"), QStringLiteral("logical"), QStringLiteral("--output"), out,
                   QStringLiteral("--format"), QStringLiteral("xlsx")},
                  console),
              kReportsWritten);
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/frazd.xlsx")));
    EXPECT_FALSE(m_err.contains(QStringLiteral("not reachable")));
}

// A loader returning false still gives the reports, and the run still counts as written.
TEST_F(ReportCommandLine, AnUnreachableWorkstationStillGivesTheReportsAndSaysSo)
{
    const QString out = m_output.path() + QStringLiteral("/out");
    const ConsoleLoader unreachable = [](PlanModel &) { return false; };
    EXPECT_EQ(run({QStringLiteral("--report"), QStringLiteral("logical"), QStringLiteral("--output"), out},
                  unreachable),
              kReportsWritten);
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/frazd.htm")));
    EXPECT_TRUE(m_err.contains(QStringLiteral("the workstation is not reachable"))) << m_err.toStdString();
}

struct ExitCase
{
    const char *name;
    QStringList arguments;
    int status;
};

class ReportCommandLineExit : public ReportCommandLine, public ::testing::WithParamInterface<ExitCase>
{
};

// @OUT is replaced with the test's output folder. A plain file named "file" is created first, so
// "@OUT/file/x" asks for a folder beneath a file.
TEST_P(ReportCommandLineExit, EndsWithAClearStatus)
{
    QStringList arguments = GetParam().arguments;
    arguments.replaceInStrings(QStringLiteral("@OUT"), m_output.path());
    QFile file(m_output.path() + QStringLiteral("/file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(run(arguments), GetParam().status) << m_err.toStdString();
    // Any status other than success must come with an explanation on the error stream.
    if (GetParam().status != kReportsWritten) {
        EXPECT_FALSE(m_err.isEmpty());
    }
}

// plan:0 is a usage error because plans count from 1. A plan number past the base, or an output
// path that cannot be made, fails that report (kSomeReportFailed) rather than the usage check.
const ExitCase kExitCases[] = {
    {"UnknownReport", {"--report", "everything"}, kReportUsageError},
    {"PlanZero", {"--report", "plan:0"}, kReportUsageError},
    {"UnknownFormat", {"--report", "all", "--format", "pdf"}, kReportUsageError},
    {"NoBase", {"--report", "all", "--base", "@OUT/nowhere"}, kBaseNotLoaded},
    {"PlanOutsideTheBase", {"--report", "plan:999", "--output", "@OUT/x"}, kSomeReportFailed},
    {"OutputIsAFile", {"--report", "plans", "--output", "@OUT/file/x"}, kSomeReportFailed},
    {"OnePlan", {"--report", "plan:2", "--output", "@OUT/x"}, kReportsWritten},
};

INSTANTIATE_TEST_SUITE_P(Reports, ReportCommandLineExit, ::testing::ValuesIn(kExitCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
