#pragma once
// The last panel of sensorlog's status bar: the hint text, the connection
// picture while the ADC service is connected and the workstation
// synchronisation picture. Over the connection picture it shows the byte
// counts instead of the text.

#include <QString>
#include <QWidget>

#include <functional>

namespace sardon::sensorlog {

class TStatusPanel : public QWidget
{
    Q_OBJECT
public:
    // Synchronisation states; each has its picture.
    enum SyncState { SyncEnabled = 0, SyncDisabled = 1, SyncRequest = 2, SyncNoLink = 3, SyncInitial = 4,
                     SyncMismatch = 5 };

    explicit TStatusPanel(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    // What is shown: the byte counts while the mouse is over the connection picture.
    QString shownText() const;
    void setConnected(bool connected);
    bool connected() const { return m_connected; }
    void setSyncState(SyncState state);
    SyncState syncState() const { return m_sync; }
    // Gives the counts for the hover text.
    void setCounters(std::function<QString()> counters) { m_counters = std::move(counters); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_text;
    bool m_connected = false;
    bool m_overPicture = false;
    SyncState m_sync = SyncDisabled;
    std::function<QString()> m_counters;
};

} // namespace sardon::sensorlog
