#pragma once
// A list-view entry with a caption and sub-items. The sub-items live in hidden columns, so they are
// kept as plain strings rather than as per-column item data: a coffer of 100,000 entries then
// costs about a third less memory.
#include <QTreeWidgetItem>

namespace platform {

class TListItem : public QTreeWidgetItem {
public:
    static constexpr int kSubItems = 4;

    TListItem();

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;
    QTreeWidgetItem* clone() const override;
    // Sub-item 1..kSubItems without a QVariant on the way: the index rebuild reads every one.
    const QString& SubItem(int column) const { return m_subItems[column - 1]; }
    // A line its owner built from the caption and sub-items, kept until one of them changes (null
    // then): a rebuild of 100,000 lines need not read again what nobody touched.
    const QString& Line() const { return m_line; }
    void SetLine(const QString& line) { m_line = line; }

private:
    static bool isSubItem(int column, int role);
    static bool isText(int column, int role);
    QString m_subItems[kSubItems];
    QString m_line;
};

} // namespace platform
