/*
 * Tests NodeKind's classification of tree nodes from their captions and positions, along with the
 * captionHead, readerHead and FindChildByCaption helpers. Node is a minimal in-memory ITreeNode:
 * each node owns its children and keeps a raw pointer back to its parent, so whole trees can be
 * built with chained add calls. The main test builds one tree under four top branches and checks
 * an expected kind for every node, where -1 means the node gets no kind.
 */
#include "sitedoc/model/node_kind.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace sardon::sitedoc;

namespace {

// Children are held by unique_ptr, so the raw pointers that add returns stay valid when the vector
// grows; only the owning pointers move, not the Nodes.
class Node : public ITreeNode
{
public:
    explicit Node(QString caption, Node *parent = nullptr) : m_caption(std::move(caption)), m_parent(parent) {}
    Node *add(const QString &caption)
    {
        // The new child records this as its parent, which is what lets indexInParent and NodeKind
        // walk back up the tree.
        m_children.push_back(std::make_unique<Node>(caption, this));
        return m_children.back().get();
    }
    QString caption() const override { return m_caption; }
    const ITreeNode *parent() const override { return m_parent; }
    int childCount() const override { return static_cast<int>(m_children.size()); }
    // Has no bounds check, so the caller must pass an index from 0 to childCount() - 1.
    const ITreeNode *child(int i) const override { return m_children[static_cast<std::size_t>(i)].get(); }
    // Finds the position by comparing pointers across the parent's children, a linear scan. The
    // root reports 0, and -1 is returned only if this node is missing from its parent's list,
    // which cannot happen for nodes made by add.
    int indexInParent() const override
    {
        if (!m_parent)
            return 0;
        for (int i = 0; i < m_parent->childCount(); ++i)
            if (m_parent->child(i) == this)
                return i;
        return -1;
    }

private:
    QString m_caption;
    Node *m_parent;
    std::vector<std::unique_ptr<Node>> m_children;
};

TEST(NodeKind, TheTreeOfTheMainWindow)
{
    Node root(QStringLiteral("Пульт R7700:"));
    Node *plans = root.add(QStringLiteral("A) Логическая структура (компьютер):"));
    Node *zones = root.add(QStringLiteral("B) Логическая структура (пульт):"));
    Node *devices = root.add(QStringLiteral("C) Физическая структура (пульт):"));
    // The fourth top branch has no expected kind, and the node under it gets none either.
    Node *fourth = root.add(QStringLiteral("D) ещё"));

    Node *plan = plans->add(QStringLiteral("План:[Этаж 1]"));
    Node *links = plan->add(QStringLiteral("Перечень ссылок:"));
    Node *link = links->add(QStringLiteral("Ссылка:[План:Этаж 2]"));
    Node *deviceList = plan->add(QStringLiteral("Список приборов:"));
    Node *planDevice = deviceList->add(QStringLiteral("Адрес:[5]:Тип прибора:R7711"));
    Node *reader = planDevice->add(QStringLiteral("Считыватель:[1][Инфо]"));
    // Differs from reader only in lacking the colon after the head, and is expected to get no
    // kind.
    Node *readerOddCaption = planDevice->add(QStringLiteral("Считыватель[1]"));
    Node *deviceLoop = planDevice->add(QStringLiteral("ШС:[5/1]"));
    Node *outside = plan->add(QStringLiteral("ШС:[5/2]Окна"));
    Node *zone = plan->add(QStringLiteral("Раздел:3:[Холл]"));
    Node *zoneLoop = zone->add(QStringLiteral("ШС:[5/1]"));
    // The head runs straight into the digit with no separator, and this caption is expected to get
    // no kind.
    Node *odd3 = plan->add(QStringLiteral("Раздел1"));

    Node *consoleZone = zones->add(QStringLiteral("Раздел:1:[Холл]"));
    Node *consoleZoneLoop = consoleZone->add(QStringLiteral("ШС:5/1:[Окна]"));
    Node *consoleDevice = devices->add(QStringLiteral("Адрес:[5]:Тип прибора:R7711"));
    Node *consoleDeviceLoop = consoleDevice->add(QStringLiteral("ШС:5/1:[Окна]"));
    Node *keys = consoleDevice->add(QStringLiteral("Ключи прибора:"));
    Node *holder = keys->add(QStringLiteral("Хозорган[Иванов]:N1"));
    // The test expects tooDeep to take the same kind as deviceLoop, while the reader under it gets
    // none.
    Node *tooDeep = holder->add(QStringLiteral("ШС:x"));
    Node *tooDeeper = tooDeep->add(QStringLiteral("Считыватель:1"));
    Node *underFourth = fourth->add(QStringLiteral("x"));

    struct Case { const ITreeNode *node; int kind; };
    // Pairs each node with its expected kind, and -1 means unrecognised.
    const Case cases[] = {
        {&root, 100}, {plans, 101}, {zones, 102}, {devices, 103}, {fourth, -1},
        {plan, 200}, {consoleZone, 3}, {consoleDevice, 5}, {underFourth, -1},
        {zone, 0}, {outside, 404}, {consoleZoneLoop, 4}, {consoleDeviceLoop, 6},
        {links, 7}, {deviceList, 8}, {keys, 600}, {odd3, -1},
        {zoneLoop, 1}, {planDevice, 2}, {link, 10}, {holder, 601},
        {reader, 501}, {deviceLoop, 502}, {readerOddCaption, -1},
        {tooDeep, 502}, {tooDeeper, -1},
    };
    // The caption is printed with each failure so that the mismatching node can be identified.
    for (const Case &c : cases)
        EXPECT_EQ(NodeKind(*c.node), c.kind) << c.node->caption().toStdString();
}

// An empty caption on a top branch leaves even a well-formed caption below it without a kind.
TEST(NodeKind, BranchWithoutCaptionGivesNoKind)
{
    Node root(QStringLiteral("Пульт R7700:"));
    Node *branch = root.add(QString());
    Node *child = branch->add(QStringLiteral("План:[x]"));
    EXPECT_EQ(NodeKind(*child), -1);
}

// captionHead cuts at the first ':' or '[' and returns a caption with neither unchanged.
// readerHead keeps the bracketed index and cuts only at the colon.
TEST(NodeKind, CaptionHeads)
{
    EXPECT_EQ(captionHead(QStringLiteral("Раздел:1:[a]")), QStringLiteral("Раздел"));
    EXPECT_EQ(captionHead(QStringLiteral("Хозорган[И]:N1")), QStringLiteral("Хозорган"));
    EXPECT_EQ(captionHead(QStringLiteral("Без")), QStringLiteral("Без"));
    EXPECT_EQ(readerHead(QStringLiteral("Считыватель[1]:x")), QStringLiteral("Считыватель[1]"));
}

// The match is on the whole caption, is case-sensitive, and with duplicates the earliest child
// wins, so second is found rather than the later copy.
TEST(NodeKind, FindChildByCaption)
{
    Node root(QStringLiteral("r"));
    root.add(QStringLiteral("Раздел:1"));
    Node *second = root.add(QStringLiteral("Раздел:2"));
    root.add(QStringLiteral("Раздел:2"));
    EXPECT_EQ(FindChildByCaption(root, QStringLiteral("Раздел:2")), second);
    EXPECT_EQ(FindChildByCaption(root, QStringLiteral("раздел:2")), nullptr);
    EXPECT_EQ(FindChildByCaption(root, QStringLiteral("Раздел")), nullptr);
}

} // namespace
