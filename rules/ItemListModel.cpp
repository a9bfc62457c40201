/*
 * Holds each row as one index line and cuts a field out of it on every read, so an unchanged list
 * stays the same shared string list it was loaded from. Two side lists follow the rows in step:
 * m_fields, filled lazily only once some row needs its own fields, and m_cp1252, kept only when
 * the index had a Windows-1252 line. Every row change (load, edit, insert, remove, move) updates
 * all three together, so that a row, its own fields and its code page mark never come apart.
 */
#include "ItemListModel.h"

#include "CofferData.h"

#include "Files.h"
#include "TextFile.h"

#include <algorithm>
#include <iterator>

namespace {

// Whether the line is its own fields joined: at least five pieces, none of them empty. Such a line
// is a row as it is, sharing the mirror's string.
bool JoinsBack(const QString& line)
{
    // Starting at -1 makes a separator at position 0 count as an empty first field.
    qsizetype previous = -1;
    int separators = 0;
    for (qsizetype at = line.indexOf(kFieldSeparator); at >= 0; at = line.indexOf(kFieldSeparator, at + 1)) {
        if (at == previous + 1)
            return false;
        previous = at;
        ++separators;
    }
    // More separators than four are allowed, since the last field may hold them. With S as the
    // separator, "aSbScSdSe" has four and ends in 'e', so it joins back; "aSSc..." stops at the
    // second S and "aSbScSdS" fails on its last character.
    return separators >= kIndexFieldCount - 1 && previous != line.size() - 1;
}

// Where a field of a row's line starts and ends.
void FieldSpan(const QString& line, int field, qsizetype& start, qsizetype& end)
{
    // For "aSbScSdSe" and field 2, start moves past two separators to 4 and end is the next
    // separator at 5, giving "c"; field 4 runs to the line's end, separators and all.
    start = 0;
    for (int i = 0; i < field; ++i)
        start = line.indexOf(kFieldSeparator, start) + 1;
    end = field == kIndexFieldCount - 1 ? line.size() : line.indexOf(kFieldSeparator, start);
}

} // namespace

ItemListModel::ItemListModel(QObject* parent) : QAbstractItemModel(parent) {}

ItemListModel::~ItemListModel() = default;

void ItemListModel::Load(const QStringList& lines, const QList<bool>& cp1252)
{
    beginResetModel();
    m_fields.clear();
    // Freed as well as emptied, so a reload drops the per-row lists an earlier edit made.
    m_fields.shrink_to_fit();
    const bool marked = cp1252.contains(true);
    m_cp1252.clear();
    const auto odd = std::find_if_not(lines.begin(), lines.end(), JoinsBack);
    // When every line already joins back, the list is shared as it came, and no line is copied.
    if (odd == lines.end()) {
        m_lines = lines;
        if (marked)
            m_cp1252 = cp1252;
    } else {
        m_lines = QStringList();
        m_lines.reserve(lines.size());
        m_lines.append(QStringList(lines.begin(), odd));
        if (marked)
            m_cp1252 = cp1252.mid(0, odd - lines.begin());
        QStringList fields;
        for (auto line = odd; line != lines.end(); ++line) {
            if (JoinsBack(*line))
                m_lines.append(*line);
            else if (ReadIndexLine(*line, fields))
                m_lines.append(FormatIndexLine(fields));
            else
                continue;
            if (marked)
                m_cp1252.append(cp1252.value(line - lines.begin()));
        }
        // Gives back the room reserved for the lines that were dropped.
        m_lines.squeeze();
    }
    endResetModel();
}

void ItemListModel::Clear()
{
    beginResetModel();
    m_lines = QStringList();
    m_fields.clear();
    m_fields.shrink_to_fit();
    m_cp1252.clear();
    endResetModel();
}

QString ItemListModel::Field(int row, int field) const
{
    // A row that owns its fields is read from them and not from its line.
    if (!m_fields.empty() && m_fields[size_t(row)])
        return m_fields[size_t(row)]->at(field);
    const QString& line = m_lines.at(row);
    qsizetype start = 0;
    qsizetype end = 0;
    FieldSpan(line, field, start, end);
    return line.mid(start, end - start);
}

QString ItemListModel::ItemFile(int row) const
{
    const QString path = Field(row, kItemPath);
    // An empty mark list makes value() false, so the path is the field as shown.
    return m_cp1252.value(row) ? platform::pathFromNative(platform::encodeCp1252(path)) : path;
}

void ItemListModel::KeepFields(int row)
{
    // Made only on the first row that needs it: every other row gets a null entry.
    if (m_fields.empty())
        m_fields.resize(size_t(Count()));
    auto fields = std::make_unique<QStringList>();
    for (int f = 0; f < kIndexFieldCount; ++f)
        fields->append(Field(row, f));
    m_fields[size_t(row)] = std::move(fields);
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
    const int row = index.row();
    const QString text = value.toString();
    const int field = index.column();
    const bool ownFields = !m_fields.empty() && m_fields[size_t(row)];
    // A plain text, or any text in the last field, is spliced into the line where the old field
    // stood, since the separators before it still find every field; a separator in an earlier
    // field would shift the fields after it.
    if (!ownFields && (field == kIndexFieldCount - 1 || !text.contains(kFieldSeparator))) {
        const QString& old = m_lines.at(row);
        qsizetype start = 0;
        qsizetype end = 0;
        FieldSpan(old, field, start, end);
        QString line;
        line.reserve(old.size() - (end - start) + text.size());
        line.append(QStringView(old).left(start)).append(text).append(QStringView(old).sliced(end));
        m_lines[row] = std::move(line);
    } else {
        // Once a row owns its fields it keeps them, and each later edit rebuilds its line from
        // them.
        if (!ownFields)
            KeepFields(row);
        QStringList& fields = *m_fields[size_t(row)];
        fields[field] = text;
        m_lines[row] = FormatIndexLine(fields);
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
    // Four separators and no text: five empty fields.
    const QString empty(kIndexFieldCount - 1, kFieldSeparator);
    m_lines.insert(row, count, empty);
    if (!m_fields.empty()) {
        std::vector<std::unique_ptr<QStringList>> none(static_cast<size_t>(count));
        // The new rows get null field entries, so m_fields keeps one entry per row.
        m_fields.insert(m_fields.begin() + row, std::make_move_iterator(none.begin()),
                        std::make_move_iterator(none.end()));
    }
    if (!m_cp1252.isEmpty())
        m_cp1252.insert(row, count, false);
    endInsertRows();
    return true;
}

bool ItemListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > Count())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    m_lines.remove(row, count);
    if (!m_fields.empty())
        m_fields.erase(m_fields.begin() + row, m_fields.begin() + row + count);
    if (!m_cp1252.isEmpty())
        m_cp1252.remove(row, count);
    endRemoveRows();
    return true;
}

bool ItemListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                             const QModelIndex& destinationParent, int destinationChild)
{
    // destinationChild is the row before which the rows go, counted before the move.
    if (sourceParent.isValid() || destinationParent.isValid() || count < 1 || sourceRow < 0
        || sourceRow + count > Count() || destinationChild < 0 || destinationChild > Count())
        return false;
    // A move onto itself or to just after itself changes nothing, and Qt refuses to announce it.
    if (!beginMoveRows(sourceParent, sourceRow, sourceRow + count - 1, destinationParent, destinationChild))
        return false;
    // Generic in the iterator, so the same rotation moves the lines, the field entries and the
    // marks. Moving row 0 with count 1 to destination 3 rotates [0, 3) left by one: rows 1 and 2
    // move up and the old row 0 ends at index 2.
    const auto move = [&](auto begin) {
        const auto first = begin + sourceRow;
        const auto last = first + count;
        if (destinationChild < sourceRow)
            std::rotate(begin + destinationChild, first, last);
        else
            std::rotate(first, last, begin + destinationChild);
    };
    move(m_lines.begin());
    if (!m_fields.empty())
        move(m_fields.begin());
    if (!m_cp1252.isEmpty())
        move(m_cp1252.begin());
    endMoveRows();
    return true;
}
