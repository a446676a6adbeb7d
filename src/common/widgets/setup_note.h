#pragma once
// The panel a program's window shows at its top while it lacks what it needs
// to work (no workstation login, no data source, no graphic base): what is
// missing, where to set it, and buttons that go there, in the operator's
// words. The window decides when it is shown; the panel only says it.

#include <QFrame>
#include <QString>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace sardon::widgets {

class TSetupNote : public QFrame
{
    Q_OBJECT

public:
    static constexpr const char *kObjectName = "setupNote";

    explicit TSetupNote(QWidget *parent = nullptr);

    // heading: one line in bold ("Не выбран источник данных"); text: what to
    // do, plain text, several lines allowed.
    void setText(const QString &heading, const QString &text);
    QPushButton *addButton(const QString &text, const std::function<void()> &onClick);
    // A button that hands open the path of the demo data demoName (see
    // demoDataPath()); disabled, with a hint, when the data folder has none.
    QPushButton *addDemoButton(const QString &text, const QString &demoName,
                               const std::function<void(const QString &)> &open);

    QString heading() const;
    QString text() const;

private:
    QLabel *m_heading;
    QLabel *m_text;
    QHBoxLayout *m_buttons;
};

// The demo data the suite installs, under the data folder's demo/: the path
// of name in it ("demo.acp", "gbase/"), empty when it is not there.
QString demoDataPath(const QString &name);

} // namespace sardon::widgets
