/*
 * Works out what a node of the object tree stands for from its depth and captions, because
 * ITreeNode carries no type. Level 1 goes by position, level 2 by the first letter of its branch's
 * caption, and deeper levels by the caption's leading word. Also provides the caption-cutting
 * helpers and a search for a child by exact caption.
 */
#include "sitedoc/model/node_kind.h"

#include <QRegularExpression>

namespace sardon::sitedoc {

int ITreeNode::level() const
{
    // Counts ancestors, so the root is level 0 and a plan's zone is level 3.
    int level = 0;
    for (const ITreeNode *p = parent(); p; p = p->parent())
        ++level;
    return level;
}

QString captionHead(const QString &caption)
{
    // Cuts before the first ":" or "[", so "ШС[2]: text" gives "ШС"; a caption with neither is
    // kept whole.
    const qsizetype end = caption.indexOf(QRegularExpression(QStringLiteral("[:\\[]")));
    return end < 0 ? caption : caption.left(end);
}

QString readerHead(const QString &caption)
{
    // Only ":" ends a reader head, so a "[" stays in it.
    const qsizetype end = caption.indexOf(QLatin1Char(':'));
    return end < 0 ? caption : caption.left(end);
}

namespace {

// Picks one of three kinds by the caption's first letter "A", "B" or "C"; any other start, or an
// empty caption, gives kUnknown.
int kindByLetter(const QString &caption, int a, int b, int c)
{
    if (caption.startsWith(QLatin1Char('A')))
        return a;
    if (caption.startsWith(QLatin1Char('B')))
        return b;
    if (caption.startsWith(QLatin1Char('C')))
        return c;
    return nodekind::kUnknown;
}

} // namespace

int NodeKind(const ITreeNode &node)
{
    using namespace nodekind;
    const ITreeNode *parent = node.parent();
    switch (node.level()) {
    case 0:
        return kRoot;
    case 1:
        switch (node.indexInParent()) {
        case 0: return kPlansBranch;
        case 1: return kConsoleZonesBranch;
        case 2: return kConsoleDevicesBranch;
        default: return kUnknown;
        }
    case 2: {
        // A level-2 node's kind comes from its branch's caption, not from the branch's position.
        const QString branch = parent->caption();
        return branch.isEmpty() ? kUnknown : kindByLetter(branch, kPlan, kConsoleZone, kConsoleDevice);
    }
    case 3: {
        const QString head = captionHead(node.caption());
        if (head == QStringLiteral("Раздел"))
            return kPlanZone;
        // The same "ШС" head at level 3 is an outside loop, a console zone loop or a console
        // device loop, told apart by the first letter of the level-1 branch above the parent.
        if (head == QStringLiteral("ШС"))
            return kindByLetter(parent->parent()->caption(), kPlanOutsideLoop, kConsoleZoneLoop, kConsoleDeviceLoop);
        if (head == QStringLiteral("Перечень ссылок"))
            return kLinkList;
        if (head == QStringLiteral("Список приборов"))
            return kDeviceList;
        if (head == QStringLiteral("Ключи прибора"))
            return kDeviceKeys;
        return kUnknown;
    }
    case 4: {
        const QString head = captionHead(node.caption());
        if (head == QStringLiteral("ШС"))
            return kPlanZoneLoop;
        if (head == QStringLiteral("Адрес"))
            return kPlanDevice;
        if (head == QStringLiteral("Ссылка"))
            return kLink;
        if (head == QStringLiteral("Хозорган"))
            return kKeyHolder;
        return kUnknown;
    }
    case 5: {
        // Level 5 cuts only at ":", so a "[" in a reader or loop caption keeps it from matching.
        const QString head = readerHead(node.caption());
        if (head == QStringLiteral("Считыватель"))
            return kReader;
        if (head == QStringLiteral("ШС"))
            return kDeviceLoop;
        return kUnknown;
    }
    default:
        return kUnknown;
    }
}

// Returns the first child whose whole caption equals the text; null children are skipped and no
// match gives null.
const ITreeNode *FindChildByCaption(const ITreeNode &node, const QString &text)
{
    for (int i = 0; i < node.childCount(); ++i) {
        const ITreeNode *child = node.child(i);
        if (child && child->caption() == text)
            return child;
    }
    return nullptr;
}

} // namespace sardon::sitedoc
