/*
 * Qt model layer of the health table. THealthTableModel shows the review's rows with one column
 * per report column plus a trend column, THealthFilterModel sorts by kSortRole and hides rows by
 * verdict, zone and type, and THealthTrendDelegate paints the trend cell. Texts, colours and
 * numbers come from the report helpers that the files use.
 */
#include "sensorlog/ui/health_table_model.h"

#include "sensorlog/reports/health_report.h"

#include <QColor>
#include <QPainter>

namespace sardon::sensorlog {

using namespace reports;

THealthTableModel::THealthTableModel(QObject *parent) : QAbstractTableModel(parent) {}

// The reset makes views drop their old indexes; the lists pointer is kept, not owned, and is used
// for the type texts.
void THealthTableModel::setRows(std::vector<THealthRow> rows, const TConfigLists *lists)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_lists = lists;
    endResetModel();
}

// The trend column comes right after the last report column.
int THealthTableModel::trendColumn() const { return kHealthColumns; }

int THealthTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no item has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int THealthTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kHealthColumns + 1;
}

QVariant THealthTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const THealthRow &r = m_rows[std::size_t(index.row())];
    const int c = index.column();
    if (c == trendColumn())
        return role == kSortRole ? QVariant(r.slopePerDay) : QVariant();
    switch (role) {
    case Qt::DisplayRole: return healthCellText(r, c, m_lists);
    case Qt::BackgroundRole:
        if (c == kHealthVerdict)
            return QColor::fromRgb(healthVerdictColour(r.verdict));
        return {};
    case Qt::TextAlignmentRole:
        if (healthCellNumber(r, c))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case kSortRole:
        if (c == kHealthVerdict)
            return healthVerdictRank(r.verdict) * 100000 + r.verdictDays;
        if (c == kHealthZone) // "не задан" (0) sorts before the numbers
            return int(r.zone);
        if (const auto n = healthCellNumber(r, c))
            return *n;
        if (c == kHealthType || c == kHealthUnit)
            return healthCellText(r, c, m_lists);
        return -HUGE_VAL; // figures without a value go first
    default: return {};
    }
}

QVariant THealthTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == trendColumn() ? QStringLiteral("Тренд") : healthColumnTitle(section);
}

THealthFilterModel::THealthFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    // Sorting uses the model's sort values, so number columns sort by value, not by text.
    setSortRole(THealthTableModel::kSortRole);
}

void THealthFilterModel::setVerdict(std::optional<THealthVerdict> verdict)
{
    m_verdict = verdict;
    // invalidateFilter runs filterAcceptsRow again for every row.
    invalidateFilter();
}

void THealthFilterModel::setZone(std::optional<std::uint16_t> zone)
{
    m_zone = zone;
    invalidateFilter();
}

void THealthFilterModel::setType(std::optional<std::uint16_t> type)
{
    m_type = type;
    invalidateFilter();
}

bool THealthFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // The source is taken to be a THealthTableModel, as the form sets it up.
    const auto *model = static_cast<const THealthTableModel *>(sourceModel());
    const THealthRow &r = model->row(sourceRow);
    // An empty optional accepts every row on that column.
    return (!m_verdict || r.verdict == *m_verdict) && (!m_zone || r.zone == *m_zone) &&
           (!m_type || r.typeCode == *m_type);
}

void THealthTrendDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(index.model());
    // The delegate works both behind the proxy and on the model directly; the source row picks the
    // review row.
    const QModelIndex source = proxy ? proxy->mapToSource(index) : index;
    const auto *model = qobject_cast<const THealthTableModel *>(source.model());
    if (!model)
        return;
    paintHealthTrend(*painter, option.rect, model->row(source.row()));
}

// A fixed hint of 100 by 24 for the trend cell.
QSize THealthTrendDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const { return {100, 24}; }

} // namespace sardon::sensorlog
