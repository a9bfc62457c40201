/*
 * Implements the list-entry handle over a persistent model index. Each accessor checks that index
 * first, so a null or stale entry reads as empty text and ignores setText and Delete.
 */
#include "ListItem.h"

#include <QAbstractItemModel>

namespace platform {

// A null model, or a row outside 0 to rowCount()-1, gives a null entry.
TListItem::TListItem(const QAbstractItemModel* model, int row)
    : m_row(model && row >= 0 && row < model->rowCount() ? model->index(row, 0) : QModelIndex())
{
}

bool TListItem::operator==(const TListItem& other) const
{
    return m_row == other.m_row;
}

QString TListItem::text(int column) const
{
    if (!m_row.isValid())
        return QString();
    return m_row.model()->index(m_row.row(), column).data().toString();
}

void TListItem::setText(int column, const QString& text)
{
    if (!m_row.isValid())
        return;
    auto* model = const_cast<QAbstractItemModel*>(m_row.model());
    model->setData(model->index(m_row.row(), column), text);
}

void TListItem::Delete()
{
    if (!m_row.isValid())
        return;
    const QPersistentModelIndex row = m_row;
    const_cast<QAbstractItemModel*>(row.model())->removeRows(row.row(), 1);
}

} // namespace platform
