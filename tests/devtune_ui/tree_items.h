#pragma once
// The window's trees as the tests walk them: a row of a QTreeView held by a
// persistent index (it follows its row while rows come and go, and is empty
// once its row is gone), with the calls the tests make of a row.

#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QTreeView>

#include <cstddef>

class TreeItem
{
public:
    TreeItem() = default;
    TreeItem(std::nullptr_t) {}
    TreeItem(QTreeView *view, const QModelIndex &index) : m_view(view), m_index(index) {}

    // Rows are used like the pointers they replace.
    TreeItem *operator->() { return this; }
    const TreeItem *operator->() const { return this; }
    explicit operator bool() const { return m_view && m_index.isValid(); }
    bool operator==(std::nullptr_t) const { return !*this; }
    bool operator==(const TreeItem &other) const { return QModelIndex(m_index) == QModelIndex(other.m_index); }

    QModelIndex index() const { return m_index; }
    int childCount() const { return *this ? m_view->model()->rowCount(m_index) : 0; }
    TreeItem child(int row) const
    {
        return *this ? TreeItem(m_view, m_view->model()->index(row, 0, m_index)) : TreeItem();
    }
    TreeItem parent() const { return *this ? TreeItem(m_view, m_index.parent()) : TreeItem(); }
    QString text(int = 0) const { return m_index.data().toString(); }
    bool isExpanded() const { return *this && m_view->isExpanded(m_index); }
    void setExpanded(bool expanded) const
    {
        if (*this)
            m_view->setExpanded(m_index, expanded);
    }

private:
    QTreeView *m_view = nullptr;
    QPersistentModelIndex m_index;
};

// A tree view asked the way its rows are.
class TreeItems
{
public:
    explicit TreeItems(QTreeView *view) : m_view(view) {}
    TreeItems *operator->() { return this; }

    int topLevelItemCount() const { return m_view->model()->rowCount(); }
    TreeItem topLevelItem(int row) const { return TreeItem(m_view, m_view->model()->index(row, 0)); }
    TreeItem currentItem() const { return TreeItem(m_view, m_view->currentIndex()); }
    void setCurrentItem(const TreeItem &item) const { m_view->setCurrentIndex(item.index()); }
    QTreeView *view() const { return m_view; }

private:
    QTreeView *m_view;
};

inline TreeItems items(QTreeView *view) { return TreeItems(view); }

// The first child of `item` that shows `text`; empty when none does.
inline TreeItem childByText(const TreeItem &item, const QString &text)
{
    for (int i = 0; i < item.childCount(); ++i)
        if (item.child(i).text() == text)
            return item.child(i);
    return nullptr;
}

// What the children of `item` show, in order.
inline QStringList itemTexts(const TreeItem &item)
{
    QStringList texts;
    for (int i = 0; i < item.childCount(); ++i)
        texts << item.child(i).text();
    return texts;
}
