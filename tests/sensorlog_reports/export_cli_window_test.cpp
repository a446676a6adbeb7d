// `sensorlog --export`, run in this process, against what the window gives:
// the same bytes for the same file, no success on a load the service cut
// short, and the remembered password answered like the window answers it.

#include "common/core/date_time_value.h"
#include "common/core/text_codec.h"
#include "common/widgets/UYSGrid.h"
#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/adc_protocol.h"
#include "sensorlog/reports/export_values.h"
#include "sensorlog/session/sensorlog_session.h"
#include "sensorlog/ui/USensorlog.h"
#include "sensorlog/ui/export_command_line.h"
#include "sensorlog/ui/report_actions.h"

#include "wait_for.h"

#include <gtest/gtest.h>

#include <QCommandLineParser>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace sardon;
using namespace sardon::sensorlog;
using sardon::testing::waitFor;

namespace {

constexpr double kNow = 46004.5; // 13.12.2025 12:00
// Midnight of the same day, which is the whole part of kNow, since the fraction is the time of
// day.
constexpr double kToday = 46004.0;
constexpr std::uint16_t kTemperature = 0x01A5; // a type with a display conversion

// Encodes one record of any ACP record type and appends its bytes, so the file and the service's
// data block are built from the same records.
template <typename R>
void add(QByteArray &b, const R &record)
{
    const auto r = encodeAcpRecord(record);
    b.append(reinterpret_cast<const char *>(r.data()), qsizetype(r.size()));
}

// Sensor 4/1 of temperature type, working, with samples and a stop today.
QByteArray sensorRecords()
{
    // Every record lies between kToday and kNow: day fractions 0.1 to 0.35 run from 02:24 to
    // 08:24, so all fall inside the exported period. The sample of 140, at 0.25 or 06:00, is what
    // the service test looks for.
    QByteArray b;
    add(b, AcpSettings{4, 1, 3, 60, 3, kToday + 0.1});
    add(b, AcpLoopType{4, 1, kTemperature, kToday + 0.1});
    add(b, AcpSample{4, 1, 21, kToday + 0.2});
    add(b, AcpSample{4, 1, 140, kToday + 0.25});
    add(b, AcpSettings{4, 1, 3, 60, 2, kToday + 0.3});
    add(b, AcpSample{4, 1, 200, kToday + 0.35});
    return b;
}

// Writes the header and then the records to r.acp. The window and the command line both read this
// one file.
QString writeDataFile(const QTemporaryDir &dir)
{
    QByteArray b;
    const auto h = encodeAcpFileHeader();
    b.append(reinterpret_cast<const char *>(h.data()), qsizetype(h.size()));
    b += sensorRecords();
    const QString path = dir.filePath(QStringLiteral("r.acp"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(b);
    return path;
}

// A file that is absent or cannot be opened reads as empty, which the non-empty check and the
// comparisons then catch.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The moment a report is made is the only thing two runs may differ in.
QByteArray withoutTheMoment(QByteArray bytes)
{
    // Matches a stamp such as "08:05:09 13.12.25): ", with a two- or four-digit year, and puts a
    // fixed marker in its place, so reports made at different seconds compare equal. Latin-1 maps
    // each byte to one character, so every other byte comes back unchanged.
    static const QRegularExpression moment(QStringLiteral(R"(\d\d:\d\d:\d\d \d\d\.\d\d\.\d{2,4}\): )"));
    QString text = QString::fromLatin1(bytes);
    text.replace(moment, QStringLiteral("<moment>): "));
    return text.toLatin1();
}

// Parses the arguments as the program would, with "sensorlog" in the program-name position, then
// runs the export with default settings. The callback stands in for the keyring and counts how
// often it is asked.
int runExport(const QStringList &args, const std::optional<QString> &password = std::nullopt)
{
    QCommandLineParser parser;
    const TExportOptions options = addExportOptions(parser);
    // A parse failure is recorded and returns -1, which matches no export status.
    if (!parser.parse(QStringList{QStringLiteral("sensorlog")} + args)) {
        ADD_FAILURE() << parser.errorText().toStdString();
        return -1;
    }
    int asked = 0;
    const int status = runCommandLineExport(parser, options, TSensorlogSettings(), 0, [&] {
        ++asked;
        return password;
    });
    // The keyring is asked only when the data come from the service.
    EXPECT_EQ(asked, args.contains(QStringLiteral("--server")) ? 1 : 0);
    return status;
}

QStringList periodOfToday()
{
    // The period from midnight to kNow as --from and --to texts. It covers every record that
    // sensorRecords writes.
    return {QStringLiteral("--from"), datetime::format(kToday), QStringLiteral("--to"), datetime::format(kNow)};
}

// A workbook as a reader we did not write sees it (cells, styles, widths).
QByteArray workbookCells(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(SARDON_SOURCE_DIR "/tests/sensorlog_reports/xlsx_dump.py"), path});
    // On a timeout or a failing script, the dump is replaced by the error text, so the comparison
    // fails with the script's message in view.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return "unreadable: " + p.readAllStandardError();
    return p.readAllStandardOutput();
}

// exportFromWindow triggers one of the window's exports, and file is the name that export writes
// in the output folder. format is the --export name expected to give the same result.
struct FormatCase {
    std::function<void(TReportActions *)> exportFromWindow;
    const char *format;
    const char *file;
    bool workbook; // compared cell by cell: the file holds its own time of making
};

// stored is the setting the window exports by, and values is the --values name that must give the
// same output.
struct ValuesCase {
    int stored; // EXPORTVALUETYPE
    const char *values;
};

} // namespace

TEST(ExportCommandLineAndWindow, AFileExportsToTheSameBytesAsFromTheWindow)
{
    QTemporaryDir dir;
    const QString data = writeDataFile(dir);
    TSensorlogSession session;
    TSensorlogSettings settings;
    settings.acpFile = data;
    session.setSettings(settings);
    TSensorlogForm window(session);
    // The clock is held at kNow, the same end that periodOfToday gives the command line.
    window.setClock([] { return kNow; });
    session.OpenDataSource();
    window.show();
    window.reports()->setOutputFolder(dir.path());
    window.grid()->SelectRow(0);
    // Waiting for the print action to become enabled lets the window load the file and take the
    // row selection before the first export.
    ASSERT_TRUE(waitFor([&] { return window.reports()->printAction()->isEnabled(); }));

    const auto report = [](int which) { return [which](TReportActions *r) { r->exportReport(which); }; };
    const auto zone = [](bool daily) { return [daily](TReportActions *r) { r->exportZone(daily); }; };
    const FormatCase formats[] = {{report(TReportActions::ExportHtml), "html", "tmp.html", false},
                                  {report(TReportActions::ExportText), "txt", "tmp.txt", false},
                                  {report(TReportActions::ExportXml), "xml", "tmp.xml", false},
                                  {report(TReportActions::ExportExcel), "xlsx", "tmp.xlsx", true},
                                  {zone(false), "xlsx-zone", "zone.xlsx", true},
                                  {zone(true), "xlsx-zone-daily", "zone-daily.xlsx", true}};
    const ValuesCase values[] = {{1, "adc"}, {2, "converted"}, {3, "both"}};
    // Each of the three value settings is crossed with each of the six formats, eighteen pairs in
    // all. Each pair is compared with the command line run with the matching --values.
    for (const ValuesCase &v : values) {
        TSensorlogSettings s = session.settings();
        s.exportValueType = v.stored;
        // The setting is changed before exporting, so the window exports by the new value type.
        session.changeSettings(s);
        for (const FormatCase &f : formats) {
            const std::string name = std::string(f.format) + " " + v.values;
            const QString windowFile = dir.filePath(QString::fromLatin1(f.file));
            f.exportFromWindow(window.reports());
            const QByteArray fromWindow = f.workbook ? workbookCells(windowFile) : readAll(windowFile);
            // Checked on the raw bytes, because a failed workbook dump still yields non-empty
            // text.
            ASSERT_FALSE(readAll(windowFile).isEmpty()) << name;

            // The cli- prefix keeps the command-line file apart from the window's file in the same
            // folder.
            const QString output = dir.filePath(QStringLiteral("cli-") + QString::fromLatin1(f.file));
            ASSERT_EQ(runExport(QStringList{QStringLiteral("--export"), QString::fromLatin1(f.format),
                                            QStringLiteral("--sensor"), QStringLiteral("4:1"), QStringLiteral("--data"),
                                            data, QStringLiteral("--values"), QString::fromLatin1(v.values),
                                            QStringLiteral("--output"), output}
                                + periodOfToday()),
                      kExportWritten)
                << name;
            const QByteArray fromCommandLine = f.workbook ? workbookCells(output) : readAll(output);
            // Workbooks are compared through their cell dumps and other formats byte for byte. In
            // both cases the report moment is masked first.
            EXPECT_EQ(withoutTheMoment(fromCommandLine), withoutTheMoment(fromWindow)) << name;
        }
    }
}

namespace {

// An ADC service written for these tests: it cuts the first cutConnections
// loads after the first message behind the configuration size, and asks for
// a password when it has one.
class CuttingService : public QObject
{
public:
    // cutConnections counts loads, not sockets: the first that many loads are cut short. A
    // non-empty scrambled password makes the service answer hello with a password request.
    CuttingService(int cutConnections, QByteArray scrambledPassword = {})
        : m_cuts(cutConnections), m_password(std::move(scrambledPassword))
    {
        // Port 0 lets the system pick a free port, which port() reads back.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // Each connection gets its own buffer. The shared pointer keeps it alive for as
                // long as the readyRead handler that captured it.
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    // Complete messages are taken off the front one at a time, and a partial one
                    // stays buffered until the next readyRead.
                    while (const auto header = adc::readHeader(adc::bytesOf(*buffer))) {
                        // The loop stops on a message that has not fully arrived. It also stops on
                        // a total smaller than a header, which might remove nothing and so never
                        // shrink the buffer.
                        if (header->total < int(adc::kHeaderSize) || buffer->size() < header->total)
                            break;
                        const QByteArray message = buffer->left(header->total);
                        buffer->remove(0, header->total);
                        handle(socket, message);
                    }
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int loadsStarted() const { return m_loads; }
    int passwordsAccepted() const { return m_accepted; }

private:
    // hello starts a load, or a password request when a password is set. A password message loads
    // only on an exact match with the scrambled bytes and is otherwise asked again. Any other code
    // gets no answer.
    void handle(QTcpSocket *socket, const QByteArray &message)
    {
        const int code = adc::readHeader(adc::bytesOf(message))->code;
        if (code == adc::kHello && !m_password.isEmpty()) {
            socket->write(adc::buildMessage(adc::kPasswordRequest));
        } else if (code == adc::kHello) {
            load(socket);
        } else if (code == adc::kPassword) {
            if (adc::readPassword(adc::bytesOf(message)) == m_password) {
                ++m_accepted;
                load(socket);
            } else {
                socket->write(adc::buildMessage(adc::kPasswordRequest));
            }
        }
    }
    // The announced configuration size is the sum of all four messages, so after a cut the bytes
    // received fall short of it.
    void load(QTcpSocket *socket)
    {
        const std::vector<QByteArray> messages{adc::buildMessage(adc::kClearConfiguration),
                                               adc::buildDevice(4, QStringLiteral("Прибор")),
                                               adc::buildDataBlock(adc::bytesOf(sensorRecords())),
                                               adc::buildMessage(adc::kRefresh)};
        qint64 total = 0;
        for (const QByteArray &m : messages)
            total += m.size();
        socket->write(adc::buildConfigurationSize(std::int32_t(total)));
        // m_loads counts every load, cut or whole. With cutConnections 1, load 0 is cut and load 1
        // is sent whole.
        if (m_loads++ < m_cuts) {
            socket->write(messages.front());
            socket->disconnectFromHost(); // after what was written
            return;
        }
        for (const QByteArray &m : messages)
            socket->write(m);
    }

    QTcpServer m_server;
    int m_cuts;
    QByteArray m_password;
    int m_loads = 0;
    int m_accepted = 0;
};

// Builds the arguments for a txt export of sensor 4:1 from the service's local port, with ADC
// values, the given --timeout and today's period.
QStringList serviceExport(const CuttingService &service, const QString &output, int timeout)
{
    return QStringList{QStringLiteral("--export"), QStringLiteral("txt"), QStringLiteral("--sensor"),
                       QStringLiteral("4:1"), QStringLiteral("--server"),
                       QStringLiteral("127.0.0.1:") + QString::number(service.port()), QStringLiteral("--values"),
                       QStringLiteral("adc"), QStringLiteral("--timeout"), QString::number(timeout),
                       QStringLiteral("--output"), output}
           + periodOfToday();
}

} // namespace

TEST(ExportCommandLineAndWindow, ALoadCutByTheServiceIsWaitedOutOrReportedIncomplete)
{
    QTemporaryDir dir;
    {
        // Cut once: the client reconnects, the second load is complete.
        CuttingService service(1);
        const QString output = dir.filePath(QStringLiteral("once.txt"));
        // Two loads show the client reconnected after the cut. The sample of 140 in the text shows
        // that the second load's data reached the report.
        EXPECT_EQ(runExport(serviceExport(service, output, 20)), kExportWritten);
        EXPECT_EQ(service.loadsStarted(), 2);
        EXPECT_TRUE(readAll(output).contains("\t140")) << readAll(output).toStdString();
    }
    {
        // Cut every time: the sensor never arrived, which is not "no such sensor".
        // The client reconnects at once after each loss, hundreds of times a
        // second, so "every time" must not run out within the time limit.
        CuttingService service(std::numeric_limits<int>::max());
        const QString output = dir.filePath(QStringLiteral("always.txt"));
        EXPECT_EQ(runExport(serviceExport(service, output, 2)), kExportDataIncomplete);
        EXPECT_GE(service.loadsStarted(), 2) << "it did not wait for a reconnect";
        // An incomplete load must not leave a report file.
        EXPECT_FALSE(QFile::exists(output));
    }
}

TEST(ExportCommandLineAndWindow, TheRememberedPasswordAnswersTheService)
{
    TSensorlogSettings defaults;
    // The service holds "7700" scrambled with the default settings' key, so only a remembered
    // "7700" matches it.
    const QByteArray scrambled = adc::scramblePassword(text::toCp1251Bytes(QStringLiteral("7700")), defaults.passwordKey);
    QTemporaryDir dir;
    // Only the right password writes the report. With no remembered password or a wrong one, the
    // service never loads and the export ends with no data.
    struct {
        std::optional<QString> remembered;
        int status;
    } const cases[] = {{QStringLiteral("7700"), kExportWritten}, {std::nullopt, kExportNoData},
                       {QStringLiteral("wrong"), kExportNoData}};
    for (const auto &c : cases) {
        CuttingService service(0, scrambled);
        const QString output = dir.filePath(QStringLiteral("p.txt"));
        // Removed before each case, so a file left by an earlier case cannot pass the existence
        // check.
        QFile::remove(output);
        EXPECT_EQ(runExport(serviceExport(service, output, 10), c.remembered), c.status)
            << c.remembered.value_or(QStringLiteral("(none)")).toStdString();
        // The service must accept a password exactly once in the written case, and never in the
        // others.
        EXPECT_EQ(service.passwordsAccepted(), c.status == kExportWritten ? 1 : 0);
        EXPECT_EQ(QFile::exists(output), c.status == kExportWritten);
    }
}
