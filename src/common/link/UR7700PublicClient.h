#pragma once
// The link to the workstation's automation server: attaches to (or starts) the
// server named by ClassID on the session bus, advises it with an event sink,
// sends XML requests and delivers XML events. Widget-free; a program that
// shows the connection indicator puts a TR7700Indicator on it.

#include "common/core/error.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

namespace sardon::link {

// How long the programs let a request wait for the workstation: requests
// that should answer at once (a device's own answer comes later, as an
// event) fail after this long instead of the bus's 25 s.
inline constexpr int kRequestTimeoutMs = 5000;

// A failed call to the server: the operation's name and the reason, so that
// message() (and what()) read "operation: reason" as every protocol error of
// the programs does.
class TR7700Error : public sardon::Error
{
public:
    using sardon::Error::Error;
};

class TR7700PublicClient : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE setActive NOTIFY ActiveChanged)
    Q_PROPERTY(QString ClassID READ ClassID WRITE setClassID)
    Q_PROPERTY(QString ClientName READ ClientName)

public:
    explicit TR7700PublicClient(QObject *parent = nullptr);
    ~TR7700PublicClient() override;

    bool Active() const;
    // Connects or disconnects; a failed connect leaves Active false silently,
    // a disconnect the server refuses leaves it true.
    virtual void setActive(bool value);

    QString ClassID() const;
    // Ignored while Active.
    void setClassID(const QString &classId);

    QString ClientName() const;

    // Milliseconds a call may wait for the server; -1 is the bus default.
    int RequestTimeout() const;
    void setRequestTimeout(int ms);

    // All of these return empty texts without calling the server when not
    // active, and throw TR7700Error when the call fails.
    std::string Request(const std::string &request);
    void SetFilter(const std::string &filter);
    std::string FirstEvent();
    std::string NextEvent();
    std::string RequestDevices();
    std::string RequestZones();
    std::string RequestDevice(std::uint16_t address, std::uint8_t filter);
    std::string RequestZone(std::uint16_t number, std::uint8_t filter);

Q_SIGNALS:
    // Every XML event text of the server, delivered on this object's thread
    // while the server's call is in progress.
    void OnXmlEvents(const std::string &Events);
    // The server announced it is closing, or vanished from the bus; raised
    // from the event loop after the server's call has returned.
    void OnCloseServer();
    void ActiveChanged(bool active);

protected:
    // The two halves of setActive; both report success.
    bool connectServer();
    bool disconnectServer();
    void setClientName(const QString &name);

private:
    struct Link;
    std::string callText(const char *method, const std::string *argument, const char *operation);
    void serverClosing(unsigned generation);

    QString m_classId;
    QString m_clientName;
    int m_requestTimeout = -1;
    std::unique_ptr<Link> m_link;
};

} // namespace sardon::link
