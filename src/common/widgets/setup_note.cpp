/*
 * Builds the panel that names a missing setup step: a bold heading, a wrapping body text and a row
 * of buttons, on a fixed pale background. Callers fill the texts with setText and add buttons
 * whose clicks run their callbacks. addDemoButton first resolves a demo file or folder under the
 * data folder through demoDataPath, and disables its button when nothing is found there.
 */
#include "common/widgets/setup_note.h"

#include "common/core/program_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sardon::widgets {

TSetupNote::TSetupNote(QWidget *parent)
    : QFrame(parent)
    , m_heading(new QLabel(this))
    , m_text(new QLabel(this))
    , m_buttons(new QHBoxLayout)
{
    setObjectName(QLatin1String(kObjectName));
    setFrameShape(QFrame::StyledPanel);
    // A pale yellow of its own: the note must stand out from the empty views
    // under it whatever the desktop's palette.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 248, 204));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);

    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    for (QLabel *l : {m_heading, m_text}) {
        l->setWordWrap(true);
        // Plain text, so a heading or text holding angle brackets is shown as written and never
        // taken as rich text.
        l->setTextFormat(Qt::PlainText);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // The stretch is the row's last item; addButton inserts each button just before it, so buttons
    // line up on the left in the order they were added.
    m_buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(m_heading);
    layout->addWidget(m_text);
    layout->addLayout(m_buttons);
}

void TSetupNote::setText(const QString &heading, const QString &text)
{
    m_heading->setText(heading);
    m_text->setText(text);
    // Screen readers get the heading as the panel's name.
    setAccessibleName(heading);
}

QPushButton *TSetupNote::addButton(const QString &text, const std::function<void()> &onClick)
{
    auto *button = new QPushButton(text, this);
    // The lambda holds its own copy of onClick, so the caller's function object need not outlive
    // this call.
    connect(button, &QPushButton::clicked, this, [onClick] { onClick(); });
    m_buttons->insertWidget(m_buttons->count() - 1, button);
    return button;
}

QPushButton *TSetupNote::addDemoButton(const QString &text, const QString &demoName,
                                       const std::function<void(const QString &)> &open)
{
    const QString path = demoDataPath(demoName);
    QPushButton *button = addButton(text, [open, path] { open(path); });
    // An empty path means no demo data was found, so the button cannot be pressed.
    button->setEnabled(!path.isEmpty());
    if (path.isEmpty())
        button->setToolTip(QStringLiteral("Демонстрационные данные не установлены"));
    return button;
}

QString TSetupNote::heading() const
{
    return m_heading->text();
}

QString TSetupNote::text() const
{
    return m_text->text();
}

QString demoDataPath(const QString &name)
{
    // With no data folder there is nothing to look in, and the empty result disables a demo
    // button.
    const QString data = dataFolder();
    if (data.isEmpty())
        return {};
    const QString path = QDir(data).filePath(QStringLiteral("demo/") + name);
    if (!QFileInfo::exists(path))
        return {};
    // A name ending in '/' asks for a folder, and the result keeps that trailing slash, e.g.
    // "gbase/" gives "<data>/demo/gbase/".
    return name.endsWith(u'/') && !path.endsWith(u'/') ? path + u'/' : path;
}

} // namespace sardon::widgets
