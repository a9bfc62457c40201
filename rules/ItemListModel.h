#pragma once
// The entries of the active coffer as a table model for the list: one row per index line, one
// column per field (the title first, then the four sub-items). A row keeps its index line itself,
// the very string the index mirror holds, and cuts a field out of it when one is asked for, so no
// field is held twice and a line nobody changed is handed back as it came.
//
// Qt Core only: the list view is the one control that shows it.
#include <QAbstractItemModel>
#include <QStringList>
#include <memory>
#include <vector>

class ItemListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit ItemListModel(QObject* parent = nullptr);
    ~ItemListModel() override;

    // The rows replaced by one per line that holds a field (ReadIndexLine); a line that would not
    // join back as it was is kept as its fields joined, as a rebuild writes it.
    void Load(const QStringList& lines);
    void Clear();
    // One index line per row, in row order.
    QStringList Lines() const;
    int Count() const { return int(m_rows.size()); }
    QString Field(int row, int field) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;

private:
    struct Row {
        // Its fields joined by the separator; the first four never hold one, so a field is found
        // by counting separators.
        QString line;
        // Only for a row given a field that holds the separator: then the fields themselves.
        std::unique_ptr<QStringList> fields;
    };
    static QString LineOf(const Row& row);

    std::vector<Row> m_rows;
};
