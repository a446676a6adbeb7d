#pragma once
// The modal wait dialog every device command runs under: the command is sent,
// then Wait() blocks in a nested event loop until the workstation's answer
// event calls Finish() with the command's name, or the operator cancels.

#include <QDialog>
#include <QString>

class QProgressBar;
class QPushButton;
class QTimer;

namespace sardon::devtune {

class TProgressForm : public QDialog
{
    Q_OBJECT

public:
    explicit TProgressForm(QWidget *parent = nullptr);

    // Shows the dialog titled `title`, centred over its parent, with a cycling
    // bar; returns QDialog::Accepted when Finish() ended it, Rejected on cancel.
    int Wait(const QString &title);

    // Ends the wait with success if `title` is empty or the current title;
    // any other title belongs to another command and is ignored.
    void Finish(const QString &title);

    // Switches the bar from cycling to showing `percentText` percent.
    void Progress(const QString &percentText);

    bool IsWaiting() const { return m_waiting; }
    QString CurrentTitle() const { return m_waiting ? windowTitle() : QString(); }

    // Filled by an event handler before it ends the wait (key-code reading).
    QString ResultText;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void advanceMarquee();
    void setMarquee(bool on);

    QProgressBar *m_bar;
    QPushButton *m_cancelButton;
    QTimer *m_marqueeTimer;
    bool m_waiting = false;
};

} // namespace sardon::devtune
