#pragma once
// TfrmClientCSO: joins the main window to the server link of the client/server
// variant. When the session asks for the server's base it starts the client
// role from the settings' address, writing into the session's graphic base
// folder; a complete base restarts the session's loading, and a server that
// closes is told to the user, whose OK closes the main window.

#include "sitedoc/server/client_cso_session.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace sardon::sitedoc {

class TSitedocSession;

class TfrmClientCSO : public QObject
{
    Q_OBJECT
public:
    // window: the main window, parent of the notice and closed by its OK.
    TfrmClientCSO(TSitedocSession &session, QWidget *window);
    ~TfrmClientCSO() override;

    // Taken when the client role starts; callers may change them before.
    server::TClientCSOOptions &options() { return m_options; }
    // Null until the session asked for the server's base.
    server::TClientCSOSession *link() const { return m_link.get(); }
    // The server-closed notice while it is open.
    QMessageBox *closedNotice() const { return m_notice; }

Q_SIGNALS:
    // The link's status line texts ("Подключение к серверу", "Error:" + text …).
    void statusChanged(const QString &text);
    // A received file could not be written: the delivery stops unacknowledged.
    void failed(const QString &message);

private:
    void start(const QString &address);
    void showServerClosed();

    TSitedocSession &m_session;
    QWidget *m_window;
    server::TClientCSOOptions m_options;
    std::unique_ptr<server::TClientCSOSession> m_link;
    QPointer<QMessageBox> m_notice;
};

} // namespace sardon::sitedoc
