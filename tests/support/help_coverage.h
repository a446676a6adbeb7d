#pragma once
// Whether a program's help page names every entry of its window's menus, so
// that a menu item added without a word in the help fails a test.

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

namespace sardon::testing {

// The menu texts (menus and their items, at any depth) that the page at
// htmlPath does not contain; "&" marks and a trailing "..."/"…" are not part
// of the text looked for. A page that cannot be read misses everything.
inline QStringList menuTextsMissingFromHelp(const QMenuBar *bar, const QString &htmlPath)
{
    QFile file(htmlPath);
    const QString page = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    QStringList missing;
    const auto look = [&](const QString &raw) {
        QString text = raw;
        text.remove(u'&');
        text.remove(QRegularExpression(QStringLiteral("(\\.\\.\\.|…)$")));
        text = text.trimmed();
        if (!text.isEmpty() && !page.contains(text) && !missing.contains(text))
            missing << text;
    };
    const std::function<void(const QList<QAction *> &)> walk = [&](const QList<QAction *> &actions) {
        for (QAction *a : actions) {
            if (a->isSeparator())
                continue;
            look(a->text());
            if (a->menu())
                walk(a->menu()->actions());
        }
    };
    walk(bar->actions());
    return missing;
}

} // namespace sardon::testing
