#pragma once
// TfrmShowInfo: the borderless comment pop-up of a loop on the plan: its node
// text as title and the loop placement's comment in a read-only memo. Dragging
// the title or the memo moves it.

#include <QPoint>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace sardon::sitedoc {

class TfrmShowInfo : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kOffsetX = 20;
    static constexpr int kOffsetY = -60;

    explicit TfrmShowInfo(QWidget *parent = nullptr);

    // Shows the pop-up at a click point (screen coordinates) moved by the
    // offsets and kept inside the screen's right and bottom edges.
    void ShowAt(QPoint globalClick, const QString &title, const QString &comment);
    QString Title() const;
    QString Comment() const;
    // Where a pop-up of `size` goes for a click at `click` on a screen `screen`.
    static QPoint placeFor(QPoint click, QSize size, const QRect &screen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_title = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

} // namespace sardon::sitedoc
