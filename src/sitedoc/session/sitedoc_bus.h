#pragma once
// sitedoc on the session bus: the one running sitedoc owns the well-known name
// ru.kavrel.Sardon.Sitedoc and answers Raise on /Sitedoc; a second start calls
// Raise and ends. The same object sends the notices to the workstation's other
// programs as signals of the interface ru.kavrel.Sardon.Sitedoc.

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace sardon::sitedoc {

class TSitedocBus : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "ru.kavrel.Sardon.Sitedoc")

public:
    static const QString kServiceName;      // ru.kavrel.Sardon.Sitedoc
    static const QString kObjectPath;       // /Sitedoc
    static const QString kInterface;        // ru.kavrel.Sardon.Sitedoc

    enum class Claim { Owned, RaisedOther, NoBus };

    explicit TSitedocBus(QDBusConnection connection = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~TSitedocBus() override;

    // Takes the name; when another sitedoc owns it, asks that one to raise its
    // window instead (RaisedOther). NoBus: no session bus, nothing checked.
    Claim claim();
    void release();

public Q_SLOTS:
    Q_SCRIPTABLE void Raise();

Q_SIGNALS:
    void raiseRequested();

private:
    QDBusConnection m_connection;
    bool m_owned = false;
};

} // namespace sardon::sitedoc
