// `sensorlog --export ...`: what it writes and the exit status it gives.

#include "report_fixture.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace sardon;
using namespace sardon::sensorlog;
using namespace sardon::sensorlog::testing;

namespace {

// A data file of sensor 5/2: working, samples inside 10 March 12:00-13:00.
QString writeDataFile(const QTemporaryDir &dir)
{
    // The sensor is working from 11:00. It has a sample of 20 at 11:30, before the exported hour,
    // samples of 25 and 26 at 12:05 and 12:30 inside it, and a state change at 12:40.
    History h;
    h.state(at(11, 0), 3).type(at(11, 0), kTemperatureType).sample(at(11, 30), 20);
    h.sample(at(12, 5), 25).sample(at(12, 30), 26).state(at(12, 40), 2);
    // The records follow the file header directly, so the program reads the result like any other
    // data file.
    const auto head = encodeAcpFileHeader();
    QByteArray bytes(reinterpret_cast<const char *>(head.data()), qsizetype(head.size()));
    bytes.append(reinterpret_cast<const char *>(h.bytes.data()), qsizetype(h.bytes.size()));
    const QString path = dir.filePath(QStringLiteral("data.acp"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

struct ExportRun
{
    int exitCode = -1;
    QByteArray err;
};

// Runs the built program as a separate process and collects its exit code and its error output.
ExportRun runExport(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(SARDON_BINARY_DIR "/bin/sensorlog"), args);
    ExportRun r;
    // After a minute without exiting, the process is killed and the run keeps exitCode -1, which
    // no case expects. A hang therefore fails the test instead of blocking it.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash is also reported as -1, because exitCode is meaningful only after a normal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = p.readAllStandardError();
    return r;
}

// One command-line case. sensor and from are passed as typed, and the two flags swap in a data
// file that is never written or an output inside a folder that does not exist. exitCode is the
// expected status.
struct CliCase
{
    const char *name;
    const char *format;
    const char *sensor;
    const char *from;
    bool missingData;
    bool unwritableOutput;
    int exitCode;
};

class ExportCommandLine : public ::testing::TestWithParam<CliCase>
{
};

TEST_P(ExportCommandLine, ExitStatus)
{
    const CliCase &c = GetParam();
    QTemporaryDir dir;
    // The missing data file is a path in the fresh temporary folder that nothing writes.
    const QString data = c.missingData ? dir.filePath(QStringLiteral("none.acp")) : writeDataFile(dir);
    const QString output = c.unwritableOutput ? QStringLiteral("/nonexistent-folder/out")
                                              : dir.filePath(QStringLiteral("out.") + QString::fromLatin1(c.format));
    const ExportRun r = runExport({QStringLiteral("--export"), QString::fromLatin1(c.format), QStringLiteral("--sensor"),
                             QString::fromLatin1(c.sensor), QStringLiteral("--from"), QString::fromLatin1(c.from),
                             QStringLiteral("--to"), QStringLiteral("10.03.2026 13:00:00"), QStringLiteral("--data"),
                             data, QStringLiteral("--output"), output});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    // The test requires the output to exist exactly on success, so no failing status may leave a
    // file behind.
    EXPECT_EQ(QFile::exists(output), c.exitCode == 0);
    if (c.missingData) {
        EXPECT_FALSE(QFile::exists(data)); // reading never creates the file
    }
    if (c.exitCode != 0) {
        EXPECT_FALSE(r.err.isEmpty());
    }
}

// The statuses by cause: 2 for a bad argument (unknown format, sensor not written as two numbers
// joined by a colon, address 300, unreadable time, --from after --to). 3 is for a missing data
// file, 4 for a sensor absent from the file, and 5 for an output that cannot be written. The txt
// row passes --from in ISO form, so both layouts are expected to work.
INSTANTIATE_TEST_SUITE_P(
    Reports, ExportCommandLine,
    ::testing::Values(CliCase{"html", "html", "5:2", "10.03.2026 12:00:00", false, false, 0},
                      CliCase{"txt", "txt", "5:2", "2026-03-10T12:00:00", false, false, 0},
                      CliCase{"xml", "xml", "5:2", "10.03.2026 12:00:00", false, false, 0},
                      CliCase{"xlsx", "xlsx", "5:2", "10.03.2026 12:00:00", false, false, 0},
                      CliCase{"zone", "xlsx-zone", "5:2", "10.03.2026 12:00:00", false, false, 0},
                      CliCase{"pdf", "pdf", "5:2", "10.03.2026 12:00:00", false, false, 0},
                      CliCase{"png", "png", "5:2", "10.03.2026 12:00:00", false, false, 0},
                      CliCase{"unknown_format", "doc", "5:2", "10.03.2026 12:00:00", false, false, 2},
                      CliCase{"bad_sensor", "html", "5-2", "10.03.2026 12:00:00", false, false, 2},
                      CliCase{"sensor_out_of_range", "html", "300:2", "10.03.2026 12:00:00", false, false, 2},
                      CliCase{"bad_time", "html", "5:2", "yesterday", false, false, 2},
                      CliCase{"from_after_to", "html", "5:2", "10.03.2026 14:00:00", false, false, 2},
                      CliCase{"missing_data", "html", "5:2", "10.03.2026 12:00:00", true, false, 3},
                      CliCase{"no_such_sensor", "html", "9:9", "10.03.2026 12:00:00", false, false, 4},
                      CliCase{"unwritable_html", "html", "5:2", "10.03.2026 12:00:00", false, true, 5},
                      CliCase{"unwritable_xlsx", "xlsx", "5:2", "10.03.2026 12:00:00", false, true, 5},
                      CliCase{"unwritable_png", "png", "5:2", "10.03.2026 12:00:00", false, true, 5}),
    [](const auto &info) { return std::string(info.param.name); });

// Checks content, not only the exit status. Times without seconds are accepted. With --values adc,
// the hour 12:00-13:00 must show the sample of 25 and the 12:30 time, and must leave out the 11:30
// sample.
TEST(ExportCommandLineOutput, HtmlHoldsThePeriodAndPngIsAPicture)
{
    QTemporaryDir dir;
    const QString data = writeDataFile(dir);
    const QString html = dir.filePath(QStringLiteral("r.html"));
    const QStringList common{QStringLiteral("--sensor"), QStringLiteral("5:2"), QStringLiteral("--from"),
                             QStringLiteral("10.03.2026 12:00"), QStringLiteral("--to"),
                             QStringLiteral("10.03.2026 13:00"), QStringLiteral("--data"), data,
                             QStringLiteral("--values"), QStringLiteral("adc")};
    ASSERT_EQ(runExport(QStringList{QStringLiteral("--export"), QStringLiteral("html"), QStringLiteral("--output"), html}
                        + common)
                  .exitCode,
              0);
    QFile f(html);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("<HTML><HEAD><TITLE>"));
    EXPECT_TRUE(bytes.contains("<TD ALIGN=CENTER WIDTH=120>25</TD>"));
    EXPECT_TRUE(bytes.contains("12:30:00"));
    EXPECT_FALSE(bytes.contains("11:30:00"));

    const QString png = dir.filePath(QStringLiteral("g.png"));
    ASSERT_EQ(runExport(QStringList{QStringLiteral("--export"), QStringLiteral("png"), QStringLiteral("--output"), png}
                        + common)
                  .exitCode,
              0);
    // The PNG must load as an image wider than 100 pixels, which an empty or broken file would
    // not.
    QImage image(png);
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 100);
}

} // namespace
