#include "ListItem.h"

namespace platform {

TListItem::TListItem() : QTreeWidgetItem(QTreeWidgetItem::UserType) {}

bool TListItem::isText(int column, int role)
{
    return column >= 0 && column <= kSubItems && (role == Qt::DisplayRole || role == Qt::EditRole);
}

bool TListItem::isSubItem(int column, int role)
{
    return column >= 1 && isText(column, role);
}

QVariant TListItem::data(int column, int role) const
{
    if (isSubItem(column, role))
        return m_subItems[column - 1];
    return QTreeWidgetItem::data(column, role);
}

void TListItem::setData(int column, int role, const QVariant& value)
{
    if (isText(column, role))
        m_line = QString();
    // Sub-item columns are never shown, so no view needs telling.
    if (isSubItem(column, role)) {
        m_subItems[column - 1] = value.toString();
        return;
    }
    QTreeWidgetItem::setData(column, role, value);
}

QTreeWidgetItem* TListItem::clone() const
{
    return new TListItem(*this);
}

} // namespace platform
