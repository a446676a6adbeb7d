// The ADC service stand-in: which sensor commands it takes, and the dates of
// the state records in the history it starts with.

#include "adc_service.h"

#include "sensorlog/core/UAcpRecords.h"
#include "sensorlog/core/adc_protocol.h"

#include "common/net/frame_assembler.h"
#include "wait_for.h"

#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>

using namespace sardon;
using namespace sardon::sim;
namespace adc = sardon::sensorlog::adc;

namespace {

AdcServiceOptions quietOptions()
{
    AdcServiceOptions options;
    options.liveIntervalMs = 0;
    options.historyDays = 1;
    return options;
}

std::span<const std::uint8_t> bytes(const QByteArray &b)
{
    return {reinterpret_cast<const std::uint8_t *>(b.constData()), std::size_t(b.size())};
}

struct CommandCase
{
    const char *name;
    int address, loop, threshold, interval, state;
};

class RefusedSensorCommand : public ::testing::TestWithParam<CommandCase> {};

// Neither an existing sensor (2/1) nor a free loop (2/4) takes a command the
// sensor dialog could not send.
TEST_P(RefusedSensorCommand, ChangesNothing)
{
    AdcService service(AdcInstallation::demo(nullptr), quietOptions());
    const std::size_t sensors = service.installation().sensors.size();
    const AdcSensor before = *service.installation().findSensor(2, 1);
    const CommandCase &c = GetParam();
    for (const int loop : {c.loop, c.loop == 1 ? 4 : c.loop}) {
        service.applyCommand(adc::buildSensorCommand(std::uint8_t(c.address), std::uint8_t(loop),
                                                     std::uint8_t(c.threshold), c.interval, std::uint8_t(c.state)));
    }
    EXPECT_EQ(service.installation().sensors.size(), sensors);
    const AdcSensor &after = *service.installation().findSensor(2, 1);
    EXPECT_EQ(after.state, before.state);
    EXPECT_EQ(after.interval, before.interval);
    EXPECT_EQ(after.threshold, before.threshold);
    EXPECT_EQ(after.history, before.history);
    EXPECT_EQ(service.installation().findSensor(2, 4), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    OutOfRange, RefusedSensorCommand,
    ::testing::Values(CommandCase{"stateNine", 2, 1, 1, 60, 9}, CommandCase{"stateStopped", 2, 1, 1, 60, 2},
                      CommandCase{"intervalZero", 2, 1, 1, 0, 1}, CommandCase{"intervalNegative", 2, 1, 1, -5, 1},
                      CommandCase{"thresholdZero", 2, 1, 0, 60, 1}, CommandCase{"address200", 200, 1, 1, 60, 0},
                      CommandCase{"addressZero", 0, 1, 1, 60, 0}, CommandCase{"loop200", 2, 200, 1, 60, 0},
                      CommandCase{"loopZero", 2, 0, 1, 60, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SensorCommand, CommandsInRangeAreStoredAsSent)
{
    AdcService service(AdcInstallation::demo(nullptr), quietOptions());
    service.applyCommand(adc::buildSensorCommand(2, 4, 255, 1, 0));   // add, the extremes of the ranges
    const AdcSensor *added = service.installation().findSensor(2, 4);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->state, 3);      // added, then working
    EXPECT_EQ(added->interval, 1);
    EXPECT_EQ(added->threshold, 255);
    service.applyCommand(adc::buildSensorCommand(127, 127, 1, 600, 0));
    EXPECT_NE(service.installation().findSensor(127, 127), nullptr);
    service.applyCommand(adc::buildSensorCommand(2, 1, 7, 120, 1));   // change
    EXPECT_EQ(service.installation().findSensor(2, 1)->interval, 120);
    EXPECT_EQ(service.installation().findSensor(2, 1)->threshold, 7);
    service.applyCommand(adc::buildSensorCommand(2, 1, 7, 120, 5));   // delete
    EXPECT_EQ(service.installation().findSensor(2, 1)->state, 5);
}

// The stopped and the deleted sensor of the demo: their last state record
// comes after their last sample, in the history's order and by its date.
TEST(AdcHistory, StopAndDeleteRecordsFollowTheLastSample)
{
    // Steps that end the history just short of, or right at, a whole step.
    for (const auto [days, step] : {std::pair{3, 300}, std::pair{1, 300}, std::pair{1, 13}, std::pair{1, 17}}) {
        AdcServiceOptions options = quietOptions();
        options.historyDays = days;
        options.historyStepSeconds = step;
        AdcService service(AdcInstallation::demo(nullptr), options);
        int checked = 0;
        for (const AdcSensor &sensor : service.installation().sensors) {
            if (sensor.state != 2 && sensor.state != 5)
                continue;
            // The history ends with the record of the final state, dated after every sample.
            double lastSample = 0;
            std::optional<sensorlog::AcpSettings> last;
            sensorlog::AcpRecordReader reader(bytes(sensor.history));
            while (const auto record = reader.next()) {
                last = sensorlog::decodeAcpSettings(*record);
                if (const auto sample = sensorlog::decodeAcpSample(*record))
                    lastSample = std::max(lastSample, sample->time);
            }
            ASSERT_TRUE(last.has_value());
            EXPECT_EQ(last->state, sensor.state);
            EXPECT_GE(last->time, lastSample) << "sensor " << int(sensor.address) << "/" << int(sensor.loop)
                                              << " days " << days << " step " << step;
            ++checked;
        }
        EXPECT_EQ(checked, 2);
    }
}


// ------------------------------------------------------------------ limits

// Bytes that arrive on a socket of the test, cut into the service's messages.
struct ServiceReader
{
    explicit ServiceReader(quint16 port)
    {
        net::TFrameFormat format;
        format.maxTotal = adc::kMaxMessageSize;
        assembler = net::TFrameAssembler(format);
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] {
            const QByteArray bytes = socket.readAll();
            received += bytes.size();
            assembler.feed(bytes.constData(), std::size_t(bytes.size()), [this](QByteArray m) {
                const auto header = adc::readHeader(adc::bytesOf(m));
                if (header)
                    codes.push_back(header->code);
            });
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(5000);
    }
    int count(std::int32_t code) const { return int(std::count(codes.begin(), codes.end(), code)); }

    QTcpSocket socket;
    net::TFrameAssembler assembler;
    std::vector<std::int32_t> codes;
    qint64 received = 0;
};

// Each hello would send the whole history again: one connection gets it once.
TEST(AdcServiceLimits, RepeatedHelloSendsTheHistoryOnce)
{
    AdcService service(AdcInstallation::demo(nullptr), quietOptions());
    service.listen(QHostAddress::LocalHost, 0);
    ServiceReader client(service.serverPort());
    for (int i = 0; i < 20; ++i)
        client.socket.write(adc::buildHello());
    ASSERT_TRUE(sardon::testing::waitFor([&] { return client.count(adc::kRefresh) >= 1; }));
    QTest::qWait(300);
    EXPECT_EQ(client.count(adc::kConfigurationSize), 1);
    EXPECT_EQ(client.count(adc::kRefresh), 1);
}

// A client that stops reading is dropped; one that reads keeps its connection.
TEST(AdcServiceLimits, ClientThatDoesNotReadIsDropped)
{
    AdcServiceOptions options = quietOptions();
    options.maxUnsentBytes = 1 << 20;
    AdcService service(AdcInstallation::demo(nullptr), options);
    service.listen(QHostAddress::LocalHost, 0);
    QTcpSocket deaf;
    deaf.setReadBufferSize(1); // takes nothing more off the wire
    deaf.connectToHost(QHostAddress::LocalHost, service.serverPort());
    ASSERT_TRUE(deaf.waitForConnected(5000));
    deaf.write(adc::buildHello());
    ServiceReader reader(service.serverPort());
    reader.socket.write(adc::buildHello());
    ASSERT_TRUE(sardon::testing::waitFor([&] { return service.readyClientCount() == 2; }));
    const qint64 before = reader.received;
    const QByteArray chunk(1 << 20, '\0');
    for (int i = 0; i < 64 && service.clientCount() == 2; ++i) {
        service.sendRaw(chunk);
        ASSERT_TRUE(sardon::testing::waitFor([&] { return reader.received >= before + (i + 1) * chunk.size(); }));
    }
    EXPECT_TRUE(sardon::testing::waitFor([&] { return service.clientCount() == 1; })) << "the deaf client stays";
    EXPECT_EQ(reader.socket.state(), QAbstractSocket::ConnectedState);
}

} // namespace
