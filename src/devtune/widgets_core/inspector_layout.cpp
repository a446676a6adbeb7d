/*
 * Pure helpers for the parameter inspector. They split a width between two columns, shorten a text
 * to a pixel width using a measure the caller supplies, and rewrite pipe-separated file filters
 * and multi-line hints for display.
 */
#include "devtune/widgets_core/inspector_layout.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace sardon::devtune {

std::pair<int, int> AutoAlignColumns(int w0, int w1, int usableWidth)
{
    const int usable = std::max(0, usableWidth);
    w0 = std::max(0, w0);
    w1 = std::max(0, w1);
    if (w0 == 0 && w1 == 0)
        w0 = w1 = 1;
    // 64-bit arithmetic keeps usable * w0 from overflowing. For example, w0 100, w1 300 and usable
    // 401 give first 100 and second 300.
    const int first = int(qint64(usable) * w0 / (qint64(w0) + w1));
    const int second = std::max(0, usable - first - 1);
    return {first, second};
}

QString CutTextToWidth(const QString &text, int maxWidth, const std::function<int(const QString &)> &width)
{
    if (width(text) <= maxWidth)
        return text;
    static const QString kDots = QStringLiteral("...");
    // The longest fitting prefix by bisection over prefix lengths, then moved
    // back off a surrogate pair's first half so no character is split.
    int lo = 0;
    // lo is a prefix length known to fit and hi the longest still possible. The whole text did not
    // fit, so hi starts one short of it, and mid rounds up so the loop ends.
    int hi = int(text.size()) - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (width(text.left(mid) + kDots) <= maxWidth)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo > 0 && text[lo - 1].isHighSurrogate())
        --lo;
    return text.left(lo) + kDots;
}

QString DialogFilter(const QString &pipeFilter)
{
    if (pipeFilter.isEmpty())
        return {};
    const QStringList parts = pipeFilter.split(u'|');
    QStringList filters;
    // "Scripts|*.lua;*.txt|All|" gives "Scripts (*.lua *.txt);;All (*)", and a title with no
    // pattern part after it gets "*".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString title = parts[i].trimmed();
        QString patterns = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
        patterns.replace(u';', u' ');
        if (patterns.isEmpty())
            patterns = QStringLiteral("*");
        filters << (title.isEmpty() ? patterns : title) + QStringLiteral(" (") + patterns + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

QString ScriptFilter(const QString &title, const QString &extension)
{
    return title + QStringLiteral("|*.") + extension;
}

QString FirstLine(const QString &text)
{
    // Either line break ends the line, so "a\r\nb" and "a\nb" both give "a".
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? text : text.left(end);
}

} // namespace sardon::devtune
