#include "ItemListModel.h"

#include "CofferData.h"

#include <algorithm>
#include <iterator>

namespace {

// Whether the line is its own fields joined: at least five pieces, none of them empty. Such a line
// is a row as it is, sharing the mirror's string.
bool JoinsBack(const QString& line)
{
    qsizetype previous = -1;
    int separators = 0;
    for (qsizetype at = line.indexOf(kFieldSeparator); at >= 0; at = line.indexOf(kFieldSeparator, at + 1)) {
        if (at == previous + 1)
            return false;
        previous = at;
        ++separators;
    }
    return separators >= kIndexFieldCount - 1 && previous != line.size() - 1;
}

// Where a field of a row's line starts and ends.
void FieldSpan(const QString& line, int field, qsizetype& start, qsizetype& end)
{
    start = 0;
    for (int i = 0; i < field; ++i)
        start = line.indexOf(kFieldSeparator, start) + 1;
    end = field == kIndexFieldCount - 1 ? line.size() : line.indexOf(kFieldSeparator, start);
}

} // namespace

ItemListModel::ItemListModel(QObject* parent) : QAbstractItemModel(parent) {}

ItemListModel::~ItemListModel() = default;

QString ItemListModel::LineOf(const Row& row)
{
    return row.fields ? FormatIndexLine(*row.fields) : row.line;
}

void ItemListModel::Load(const QStringList& lines)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(lines.size());
    QStringList fields;
    for (const QString& line : lines) {
        if (JoinsBack(line))
            m_rows.push_back({line, nullptr});
        else if (ReadIndexLine(line, fields))
            m_rows.push_back({FormatIndexLine(fields), nullptr});
    }
    m_rows.shrink_to_fit();
    endResetModel();
}

void ItemListModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    endResetModel();
}

QStringList ItemListModel::Lines() const
{
    QStringList lines;
    lines.reserve(qsizetype(m_rows.size()));
    for (const Row& row : m_rows)
        lines.append(LineOf(row));
    return lines;
}

QString ItemListModel::Field(int row, int field) const
{
    const Row& r = m_rows[size_t(row)];
    if (r.fields)
        return r.fields->at(field);
    qsizetype start = 0;
    qsizetype end = 0;
    FieldSpan(r.line, field, start, end);
    return r.line.mid(start, end - start);
}

QModelIndex ItemListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= Count() || column < 0 || column >= kIndexFieldCount)
        return {};
    return createIndex(row, column);
}

QModelIndex ItemListModel::parent(const QModelIndex& /*child*/) const
{
    return {};
}

int ItemListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

int ItemListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kIndexFieldCount;
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return Field(index.row(), index.column());
}

bool ItemListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    Row& r = m_rows[size_t(index.row())];
    const QString text = value.toString();
    const int field = index.column();
    if (!r.fields && (field == kIndexFieldCount - 1 || !text.contains(kFieldSeparator))) {
        qsizetype start = 0;
        qsizetype end = 0;
        FieldSpan(r.line, field, start, end);
        QString line;
        line.reserve(r.line.size() - (end - start) + text.size());
        line.append(QStringView(r.line).left(start)).append(text).append(QStringView(r.line).sliced(end));
        r.line = std::move(line);
    } else {
        if (!r.fields) {
            auto fields = std::make_unique<QStringList>();
            for (int f = 0; f < kIndexFieldCount; ++f)
                fields->append(Field(index.row(), f));
            r.fields = std::move(fields);
        }
        (*r.fields)[field] = text;
        r.line.clear();
    }
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const kHeaders[kIndexFieldCount] = {"Title", "Author", "Language", "Date", "File"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kIndexFieldCount)
        return QAbstractItemModel::headerData(section, orientation, role);
    return QString::fromLatin1(kHeaders[section]);
}

Qt::ItemFlags ItemListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

bool ItemListModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || row > Count() || count < 1)
        return false;
    beginInsertRows(parent, row, row + count - 1);
    const QString empty(kIndexFieldCount - 1, kFieldSeparator);
    std::vector<Row> added;
    added.resize(size_t(count));
    for (Row& r : added)
        r.line = empty;
    m_rows.insert(m_rows.begin() + row, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    endInsertRows();
    return true;
}

bool ItemListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > Count())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    endRemoveRows();
    return true;
}

bool ItemListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                             const QModelIndex& destinationParent, int destinationChild)
{
    if (sourceParent.isValid() || destinationParent.isValid() || count < 1 || sourceRow < 0
        || sourceRow + count > Count() || destinationChild < 0 || destinationChild > Count())
        return false;
    // A move onto itself or to just after itself changes nothing, and Qt refuses to announce it.
    if (!beginMoveRows(sourceParent, sourceRow, sourceRow + count - 1, destinationParent, destinationChild))
        return false;
    const auto first = m_rows.begin() + sourceRow;
    const auto last = first + count;
    if (destinationChild < sourceRow)
        std::rotate(m_rows.begin() + destinationChild, first, last);
    else
        std::rotate(first, last, m_rows.begin() + destinationChild);
    endMoveRows();
    return true;
}
