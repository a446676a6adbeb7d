#pragma once
// A workstation for devtune's window tests: the stand-in server's core on a
// thread of the test, under a class identifier of its own, answering
// devtune's commands from a small installation the test shapes. Every
// request is recorded, so tests can tell what the window sent.

#include <QMutex>
#include <QString>
#include <QThread>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sardon::sim {
class R7700Server;
}

namespace sardon::devtune::testing {

// Login and password of an operator allowed to configure, and of one who is not.
inline const QString kOperator = QStringLiteral("VADOZADIV");
inline const QString kOperatorPassword = QStringLiteral("1234");
inline const QString kViewer = QStringLiteral("Дежурный");
inline const QString kViewerPassword = QStringLiteral("1111");

struct StubOptions
{
    bool databaseLoaded = true;
    bool listUnderConsole = false;   // "/Приборы/Пульт" instead of "/Приборы"
    bool answerDescriptions = true;  // false: the description request never answers
    bool refusedValueInRead = false; // the read's answer holds a text not in a set
    bool busyForReads = false;       // reads are refused on the spot ("Сервер занят"), never answered
    bool failReads = false;          // readings answer "Ошибка" "Нет связи с прибором"
    bool refuseWrites = false;       // writes answer "Ошибка" and change nothing
    // Further "Прибор" elements of the device list, and sections of the
    // installation (devices, keys) that the stand-in's own services answer
    // from: key commands, reset, address change, device information.
    std::string extraDevices;
    std::string fixtureSections;
};

class WorkstationStub
{
public:
    explicit WorkstationStub(StubOptions options = {});
    ~WorkstationStub();

    bool attached() const { return m_attached; }
    const QString &classId() const { return m_classId; }

    // Every request text in arrival order, and how many carried a name.
    std::vector<std::string> requests() const;
    int count(const std::string &commandName) const;
    // Whether no further request arrives within `ms` while the event loop
    // runs: how a test says that nothing was sent.
    bool quietFor(int ms = 200) const;
    // The value stored by the last write of a parameter ("название").
    std::string written(const std::string &paramName) const;

    // Sends an event to every registered client (from the server's thread).
    void raise(const std::string &event);
    // The server's close notice to every client (the server stays on the bus).
    void closeServer();
    // The request of `command` gets no reply at all.
    void dropAnswer(const std::string &command);

    struct State;

private:
    QString m_classId;
    QThread m_thread;
    std::shared_ptr<State> m_state;
    sardon::sim::R7700Server *m_server = nullptr;
    bool m_attached = false;
};

// The format description the stub gives device 1: a range, a bit, a set and a
// text parameter in "Общие", and in "Шлейфы" the group "Шлейф" three times
// with "Тип" and "Включен".
std::string DescriptionOfDevice1();

} // namespace sardon::devtune::testing
