#pragma once
// The entries of the active coffer as a table model for the list: one row per index line, one
// column per field (the title first, then the four sub-items). The rows are index lines, the very
// list the index mirror holds while nothing changed, and a field is cut out of its line when one is
// asked for, so no field is held twice and a line nobody changed is handed back as it came.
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
    // join back as it was is kept as its fields joined, as a rebuild writes it. cp1252 marks the
    // lines the index file held in Windows-1252 (IndexFile::Cp1252Lines).
    void Load(const QStringList& lines, const QList<bool>& cp1252 = {});
    void Clear();
    // One index line per row, in row order.
    QStringList Lines() const { return m_lines; }
    // Empty, or one per row: true for a row whose line is in Windows-1252 in the file. A row keeps
    // its mark through changes and moves, so its line goes back in the code page it came in.
    QList<bool> Cp1252Rows() const { return m_cp1252; }
    int Count() const { return int(m_lines.size()); }
    QString Field(int row, int field) const;
    // The row's item path as it reaches the item file. The file of a line in Windows-1252 was named
    // by that line's bytes, so its path is those bytes (in Files.h's byte-carrying form), where the
    // field shows the text they stand for.
    QString ItemFile(int row) const;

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
    // Gives the row its own fields from then on.
    void KeepFields(int row);

    // One index line per row: its fields joined by the separator. The first four never hold one,
    // so a field is found by counting separators. The list is handed out as it is, shared, so a
    // rebuild touches no line and the index mirror and the list hold one copy between them.
    QStringList m_lines;
    // Empty, or one entry per row: the fields themselves for a row given a field that holds the
    // separator (its line is then those fields joined, as a rebuild writes it), null for the rest.
    std::vector<std::unique_ptr<QStringList>> m_fields;
    QList<bool> m_cp1252;
};
