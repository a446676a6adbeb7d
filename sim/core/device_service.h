#pragma once
// The device side of the stand-in: device list and search, format
// descriptions, reading and writing configuration, cancelling. Device work
// is asynchronous as at the real workstation: the request is accepted at
// once, "Прогрес" events follow while the simulated device works, and an
// "Ответ" event ends it.

#include "device_catalog.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QTimer;
namespace sardon { class TSimpleXMLParser; }

namespace sardon::sim {

class R7700Server;
struct CommandCall;
struct SimClient;

class DeviceService : public QObject
{
    Q_OBJECT

public:
    // Device tasks a client may have running at once; more are refused.
    static constexpr std::size_t kMaxTasksPerClient = 8;

    DeviceService(R7700Server &server, DeviceCatalog catalog);
    ~DeviceService() override;

    const DeviceCatalog &catalog() const { return m_catalog; }
    // The devices as commands change them (an address change moves one).
    DeviceCatalog &catalog() { return m_catalog; }
    // Tasks still running for a client (bus name).
    std::size_t runningTasks(const QString &client) const;

    // The "Приборы" answer of the device list.
    std::string deviceList() const;

private:
    // One timed step of a task; it sends through the client it is given.
    struct Step
    {
        int atMs = 0; // from the task's start
        std::function<void(SimClient &)> run;
    };
    struct Task;

    void install();
    std::string startTask(CommandCall &call, std::vector<Step> steps);
    // A task that only sends the command's "Ответ" after ms.
    std::string answerLater(CommandCall &call, int ms, const std::string &data, const std::string &outcome);
    void runNext(std::uint64_t id);
    void cancel(const QString &client);

    std::string search(CommandCall &call);
    std::string describe(CommandCall &call);
    std::string read(CommandCall &call);
    std::string write(CommandCall &call);

    R7700Server &m_server;
    DeviceCatalog m_catalog;
    std::map<std::uint64_t, std::unique_ptr<Task>> m_tasks;
    std::uint64_t m_nextTask = 1;
};

} // namespace sardon::sim
