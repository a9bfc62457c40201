#pragma once
// One entry of a list view (Controls.h), as the forms reach it: a row of the view's model with a
// caption (column 0) and sub-items (the hidden columns after it). A handle, not a copy: it follows
// its row through moves and becomes null when the row is removed or the model is reset.
#include <QPersistentModelIndex>
#include <QString>
#include <cstddef>

class QAbstractItemModel;

namespace platform {

class TListItem {
public:
    TListItem() = default;
    TListItem(const QAbstractItemModel* model, int row);

    explicit operator bool() const { return m_row.isValid(); }
    bool operator==(std::nullptr_t) const { return !m_row.isValid(); }
    bool operator==(const TListItem& other) const;
    // Pointer-style access, so an entry reads as the item it replaces: entry->text(0).
    TListItem* operator->() { return this; }
    const TListItem* operator->() const { return this; }

    // The row's position in the list, -1 for a null entry.
    int Index() const { return m_row.isValid() ? m_row.row() : -1; }
    QString text(int column) const;
    void setText(int column, const QString& text);
    // Removes the row from its list.
    void Delete();

private:
    QPersistentModelIndex m_row;
};

} // namespace platform
