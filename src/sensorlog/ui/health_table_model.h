#pragma once
// The rows of a loop health review for a table view: one row per sensor, the
// review's columns plus the trend line, the verdict's colour, and numbers to
// sort by; a proxy keeps the rows of the chosen verdict, zone and type.

#include "sensorlog/core/health_review.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

#include <optional>
#include <vector>

namespace sardon::sensorlog {

class TConfigLists;

class THealthTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The value the table sorts by (numbers as numbers, the verdict by urgency).
    static constexpr int kSortRole = Qt::UserRole + 1;

    explicit THealthTableModel(QObject *parent = nullptr);

    void setRows(std::vector<THealthRow> rows, const TConfigLists *lists);
    const std::vector<THealthRow> &rows() const { return m_rows; }
    const THealthRow &row(int r) const { return m_rows[std::size_t(r)]; }
    // The column that shows the trend line, after the review's columns.
    int trendColumn() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<THealthRow> m_rows;
    const TConfigLists *m_lists = nullptr;
};

class THealthFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit THealthFilterModel(QObject *parent = nullptr);
    void setVerdict(std::optional<THealthVerdict> verdict);
    void setZone(std::optional<std::uint16_t> zone);
    void setType(std::optional<std::uint16_t> type);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    std::optional<THealthVerdict> m_verdict;
    std::optional<std::uint16_t> m_zone;
    std::optional<std::uint16_t> m_type;
};

// Draws the trend column's line.
class THealthTrendDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace sardon::sensorlog
