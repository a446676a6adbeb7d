#pragma once
// TSettingsProblemNotice: a settings file that cannot be read or written is
// the operator's to know about, not a line in a log nobody reads. While one
// of these exists, every problem the settings store reports (a damaged file,
// a failed write) comes up in a warning box over the program's window, titled
// like it, once the event loop runs.
//
// Create it before anything reads settings (a program's session and the
// workstation link read them at once; each file is reported only once). What
// is reported before the window exists waits for setWindow(); what no window
// ever showed goes to the log when the notice goes. One notice at a time.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace sardon::widgets {

class TSettingsProblemNotice : public QObject
{
    Q_OBJECT

public:
    explicit TSettingsProblemNotice(QWidget *window = nullptr, QObject *parent = nullptr);
    ~TSettingsProblemNotice() override;

    // The window the boxes come over; problems waiting for one come up now.
    void setWindow(QWidget *window);

private:
    void deliver(const QString &message);
    void show(const QString &message);

    QPointer<QWidget> m_window;
    QStringList m_waiting;
};

} // namespace sardon::widgets
