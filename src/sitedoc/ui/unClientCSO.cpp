/*
 * Starts the client side of the server link the first time the session emits serverBaseWanted, and
 * passes the link's status and failure signals on as its own. The options are filled in two steps:
 * the log folder at construction and the base folder at start. The base folder is therefore the
 * graphic base folder current when the base is first wanted. When the link reports that the server
 * closed, one window-modal notice opens, and closing it queues a close of the main window.
 */
#include "sitedoc/ui/unClientCSO.h"

#include "sitedoc/session/sitedoc_session.h"

#include <QMessageBox>
#include <QWidget>

namespace sardon::sitedoc {

// Parented to the window, so Qt destroys this object, and with it the owned link, when the window
// is destroyed.
TfrmClientCSO::TfrmClientCSO(TSitedocSession &session, QWidget *window)
    : QObject(window)
    , m_session(session)
    , m_window(window)
{
    setObjectName(QStringLiteral("frmClientCSO"));
    m_options.logFolder = session.folders().program;
    connect(&session, &TSitedocSession::serverBaseWanted, this, &TfrmClientCSO::start);
}

TfrmClientCSO::~TfrmClientCSO() = default;

void TfrmClientCSO::start(const QString &address)
{
    // A further serverBaseWanted while a link exists is ignored, so the link is created and
    // started at most once.
    if (m_link)
        return;
    m_options.baseFolder = m_session.graphicBaseFolder();
    m_link = std::make_unique<server::TClientCSOSession>(m_options);
    // The role restarts the loading once per complete base; the session runs it from its first step.
    connect(m_link.get(), &server::TClientCSOSession::loadingRestartRequested, &m_session,
            &TSitedocSession::restartLoading);
    connect(m_link.get(), &server::TClientCSOSession::serverClosed, this, &TfrmClientCSO::showServerClosed);
    connect(m_link.get(), &server::TClientCSOSession::statusChanged, this, &TfrmClientCSO::statusChanged);
    connect(m_link.get(), &server::TClientCSOSession::failed, this, &TfrmClientCSO::failed);
    m_link->start(address);
}

void TfrmClientCSO::showServerClosed()
{
    // Prevents stacked notices while one is open; after the box closes it deletes itself and the
    // QPointer reads null again.
    if (m_notice)
        return;
    // Window-modal and opened, not exec()'d: the link keeps running behind it.
    m_notice = new QMessageBox(QMessageBox::Information, QStringLiteral("Сообщение редактора"),
                               QStringLiteral("Приложение-сервер закрылось - необходимо выйти из данного приложения!"),
                               QMessageBox::Ok, m_window);
    m_notice->setObjectName(QStringLiteral("frmMsgCloseServer"));
    m_notice->setInformativeText(
        QStringLiteral("Чтобы вновь запустить данное приложение-клиент, необходимо вновь запустить приложение-сервер.\n"
                       "Для выхода из приложения нажмите OK"));
    m_notice->setAttribute(Qt::WA_DeleteOnClose);
    // Queued, so the main window closes only after the box has finished handling its own button
    // click.
    connect(m_notice, &QMessageBox::finished, m_window, &QWidget::close, Qt::QueuedConnection);
    m_notice->open();
}

} // namespace sardon::sitedoc
