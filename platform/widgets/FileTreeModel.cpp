#include "FileTreeModel.h"

#include "Files.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

struct FileTreeModel::Entry {
    QString name;
    bool dir = false;
};

struct FileTreeModel::Node {
    QString name;
    bool dir = true;
    bool listed = false;
    int row = 0;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;

    Node* child(const QString& childName) const
    {
        for (const auto& c : children)
            if (c->name == childName)
                return c.get();
        return nullptr;
    }
    void renumber()
    {
        for (size_t i = 0; i < children.size(); ++i)
            children[i]->row = int(i);
    }
};

namespace {
constexpr int kChangeDelayMs = 100;

bool hasEscapedBytes(const QString& path)
{
    return nativePath(path) != QFile::encodeName(path);
}
} // namespace

FileTreeModel::FileTreeModel(QObject* parent)
    : QAbstractItemModel(parent), m_root(std::make_unique<Node>())
{
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    auto top = std::make_unique<Node>();
    top->name = QStringLiteral("/");
    top->parent = m_root.get();
    m_root->children.push_back(std::move(top));
    m_root->listed = true;

    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileTreeModel::folderChanged);
    // A folder that changes file by file (an unpacked archive, say) is read again once.
    m_changed = new QTimer(this);
    m_changed->setSingleShot(true);
    m_changed->setInterval(kChangeDelayMs);
    connect(m_changed, &QTimer::timeout, this, &FileTreeModel::refreshChanged);
}

FileTreeModel::~FileTreeModel() = default;

FileTreeModel::Node* FileTreeModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

QModelIndex FileTreeModel::indexOf(Node* node) const
{
    return node == m_root.get() ? QModelIndex() : createIndex(node->row, 0, node);
}

QString FileTreeModel::pathOf(const Node* node) const
{
    if (node->parent == m_root.get())
        return node->name;
    const QString above = pathOf(node->parent);
    return above.endsWith(QLatin1Char('/')) ? above + node->name : above + QLatin1Char('/') + node->name;
}

std::vector<FileTreeModel::Entry> FileTreeModel::readFolder(const Node* node) const
{
    std::vector<Entry> entries;
    DIR* dir = ::opendir(nativePath(pathOf(node)).constData());
    if (!dir)
        return entries; // unreadable or gone: shown empty
    const int fd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        bool isDir = e->d_type == DT_DIR;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            // A link is listed as what it leads to, and not at all when it leads nowhere.
            struct stat st {};
            if (::fstatat(fd, name, &st, 0) != 0)
                continue;
            isDir = S_ISDIR(st.st_mode);
        }
        entries.push_back({pathFromNative(QByteArray(name)), isDir});
    }
    ::closedir(dir);
    // One collation key a name, not one collation a comparison: a folder of 100,000 files sorts in
    // a fraction of the time.
    std::vector<std::pair<QCollatorSortKey, size_t>> keys;
    keys.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        keys.emplace_back(m_collator.sortKey(entries[i].name), i);
    std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        const Entry& x = entries[a.second];
        const Entry& y = entries[b.second];
        if (x.dir != y.dir)
            return x.dir;
        const int order = a.first.compare(b.first);
        return order != 0 ? order < 0 : x.name < y.name;
    });
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(entries[key.second]));
    return sorted;
}

void FileTreeModel::list(Node* node)
{
    std::vector<Entry> entries = readFolder(node);
    node->listed = true;
    const QString path = pathOf(node);
    if (!hasEscapedBytes(path))
        m_watcher->addPath(path);
    if (entries.empty()) {
        const QModelIndex at = indexOf(node);
        emit dataChanged(at, at); // its expand button goes
        return;
    }
    beginInsertRows(indexOf(node), 0, int(entries.size()) - 1);
    for (Entry& e : entries) {
        auto child = std::make_unique<Node>();
        child->name = std::move(e.name);
        child->dir = e.dir;
        child->parent = node;
        node->children.push_back(std::move(child));
    }
    node->renumber();
    endInsertRows();
}

void FileTreeModel::forget(Node* node)
{
    if (!node->listed)
        return;
    m_watcher->removePath(pathOf(node));
    for (const auto& c : node->children)
        forget(c.get());
}

void FileTreeModel::refresh(const QModelIndex& folder)
{
    Node* node = nodeOf(folder);
    if (!node->dir || node == m_root.get())
        return;
    if (!node->listed) {
        list(node);
        return;
    }
    const std::vector<Entry> fresh = readFolder(node);
    const QModelIndex at = indexOf(node);
    const auto same = [](const Node& n, const Entry& e) { return n.name == e.name && n.dir == e.dir; };

    // What went: removed in runs from the end, so the rows above keep their numbers.
    QSet<QString> stays;
    for (const Entry& e : fresh)
        stays.insert(e.name + (e.dir ? QLatin1Char('/') : QLatin1Char(' ')));
    auto& children = node->children;
    for (int last = int(children.size()) - 1; last >= 0;) {
        const auto gone = [&](int r) {
            const Node& n = *children[size_t(r)];
            return !stays.contains(n.name + (n.dir ? QLatin1Char('/') : QLatin1Char(' ')));
        };
        if (!gone(last)) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && gone(first - 1))
            --first;
        beginRemoveRows(at, first, last);
        for (int r = first; r <= last; ++r)
            forget(children[size_t(r)].get());
        children.erase(children.begin() + first, children.begin() + last + 1);
        node->renumber();
        endRemoveRows();
        last = first - 1;
    }

    // What came: the rows left are in the new order already, so the first i rows always match.
    for (size_t i = 0; i < fresh.size();) {
        if (i < children.size() && same(*children[i], fresh[i])) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < fresh.size() && !(i < children.size() && same(*children[i], fresh[end])))
            ++end;
        beginInsertRows(at, int(i), int(end) - 1);
        std::vector<std::unique_ptr<Node>> run;
        for (size_t k = i; k < end; ++k) {
            auto child = std::make_unique<Node>();
            child->name = fresh[k].name;
            child->dir = fresh[k].dir;
            child->parent = node;
            run.push_back(std::move(child));
        }
        children.insert(children.begin() + qsizetype(i), std::make_move_iterator(run.begin()),
                        std::make_move_iterator(run.end()));
        node->renumber();
        endInsertRows();
        i = end;
    }
    if (fresh.empty())
        emit dataChanged(at, at);
}

void FileTreeModel::folderChanged(const QString& path)
{
    m_pending.insert(path);
    m_changed->start();
}

void FileTreeModel::refreshChanged()
{
    const QSet<QString> pending = std::exchange(m_pending, {});
    for (const QString& path : pending) {
        // Only folders still listed; none is listed on the way to find them.
        Node* node = m_root->children.front().get();
        for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            node = node->listed ? node->child(part) : nullptr;
            if (!node)
                break;
        }
        if (node && node->listed)
            refresh(indexOf(node));
    }
}

QModelIndex FileTreeModel::index(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return {};
    Node* node = m_root->children.front().get();
    for (const QString& part : QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!node->dir)
            return {};
        if (!node->listed)
            list(node);
        Node* next = node->child(part);
        if (!next) {
            // Perhaps made since the folder was read, and its change notice is still on the way.
            refresh(indexOf(node));
            next = node->child(part);
        }
        if (!next)
            return {};
        node = next;
    }
    return indexOf(node);
}

QString FileTreeModel::filePath(const QModelIndex& index) const
{
    return index.isValid() ? pathOf(nodeOf(index)) : QString();
}

bool FileTreeModel::isDir(const QModelIndex& index) const
{
    return index.isValid() && nodeOf(index)->dir;
}

QModelIndex FileTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    if (column != 0 || row < 0 || size_t(row) >= node->children.size())
        return {};
    return createIndex(row, column, node->children[size_t(row)].get());
}

QModelIndex FileTreeModel::parent(const QModelIndex& child) const
{
    return child.isValid() ? indexOf(nodeOf(child)->parent) : QModelIndex();
}

int FileTreeModel::rowCount(const QModelIndex& parent) const
{
    return parent.column() > 0 ? 0 : int(nodeOf(parent)->children.size());
}

int FileTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant FileTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Node* node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return readableName(node->name);
    case Qt::DecorationRole:
        if (node->parent == m_root.get())
            return m_icons.icon(QAbstractFileIconProvider::Drive);
        return m_icons.icon(node->dir ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
    default:
        return {};
    }
}

Qt::ItemFlags FileTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!nodeOf(index)->dir)
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

bool FileTreeModel::hasChildren(const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    return node->dir && (!node->listed || !node->children.empty());
}

bool FileTreeModel::canFetchMore(const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    return node->dir && !node->listed;
}

void FileTreeModel::fetchMore(const QModelIndex& parent)
{
    Node* node = nodeOf(parent);
    if (node->dir && !node->listed)
        list(node);
}

} // namespace platform
