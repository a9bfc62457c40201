/*
 * Lists the file system lazily as views open folders, in one tree of Nodes under an invisible root
 * whose only child is the "/" row. Each folder is watched before it is read. FolderWatch notices
 * collect per node in m_pending, and a single-shot timer then hands each node to recheck (the
 * named entries only) or reread (the whole folder), which live in FileTreeChanges.cpp. m_watched
 * maps a watch id to every node listed under it, so one notice reaches each of them. Rows stay
 * sorted by sortsBefore on a collation key made once per name, and child() relies on that order to
 * binary-search.
 */
#include "FileTreeModel.h"

#include "FileTreeNode.h"
#include "FolderWatch.h"
#include "Files.h"

#include <QDir>
#include <QTimer>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

namespace {
// The first notice starts the timer and later ones only add to m_pending while it runs, so notices
// at 0, 40 and 90 ms are all handled by one refresh at 100 ms.
constexpr int kChangeDelayMs = 100;
// Past this many names a folder is read again whole; it bounds what a storm of notices can hold.
constexpr qsizetype kMaxPendingNames = 65536;
} // namespace

// The root has no row of its own; being marked listed keeps it from ever being fetched, and
// hasChildren() on it is true through its one child.
FileTreeModel::FileTreeModel(QObject* parent) : QAbstractItemModel(parent), m_root(std::make_unique<Node>())
{
    // Numeric mode puts "file2" before "file10"; names that still collate equal, such as "a" and
    // "A", are then ordered by the name itself in sortsBefore.
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    auto top = std::make_unique<Node>();
    top->name = QStringLiteral("/");
    top->parent = m_root.get();
    m_root->children.push_back(std::move(top));
    m_root->listed = true;

    m_watch = new FolderWatch(this);
    connect(m_watch, &FolderWatch::nameChanged, this, &FileTreeModel::nameChanged);
    connect(m_watch, &FolderWatch::folderGone, this, &FileTreeModel::folderGone);
    connect(m_watch, &FolderWatch::overflowed, this, &FileTreeModel::overflowed);
    // A folder that changes file by file (an unpacked archive, say) is looked at once a while.
    m_changed = new QTimer(this);
    // Single-shot and started only when idle: a steady stream of notices is handled every 100 ms
    // instead of postponing the refresh indefinitely.
    m_changed->setSingleShot(true);
    m_changed->setInterval(kChangeDelayMs);
    connect(m_changed, &QTimer::timeout, this, &FileTreeModel::refreshChanged);
}

FileTreeModel::~FileTreeModel() = default;

FileTreeModel::Node* FileTreeModel::nodeOf(const QModelIndex& index) const
{
    // An invalid index stands for the invisible root, so rowCount(QModelIndex()) is 1, the "/"
    // row.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

QModelIndex FileTreeModel::indexOf(Node* node) const
{
    // The stored row must be current; every change to a folder's children calls renumber() before
    // its end signal.
    return node == m_root.get() ? QModelIndex() : createIndex(node->row, 0, node);
}

QString FileTreeModel::pathOf(const Node* node) const
{
    // The top row's name "/" is its whole path; below it a separator is added unless the parent's
    // path already ends in one, so "/" and "usr" give "/usr", then "/usr" and "lib" give
    // "/usr/lib".
    if (node->parent == m_root.get())
        return node->name;
    const QString above = pathOf(node->parent);
    return above.endsWith(QLatin1Char('/')) ? above + node->name : above + QLatin1Char('/') + node->name;
}

std::unique_ptr<FileTreeModel::Node> FileTreeModel::makeNode(QString name, bool dir, Node* parent) const
{
    return makeNode(std::move(name), dir, parent, m_collator.sortKey(name));
}

std::unique_ptr<FileTreeModel::Node> FileTreeModel::makeNode(QString name, bool dir, Node* parent,
                                                             const QCollatorSortKey& key) const
{
    auto node = std::make_unique<Node>();
    node->key = key;
    node->name = std::move(name);
    node->dir = dir;
    node->parent = parent;
    return node;
}

FileTreeModel::Node* FileTreeModel::child(const Node* folder, const QString& name) const
{
    // The top row was made without a collation key, so it is matched by name instead of by a
    // search that would read the key.
    if (folder == m_root.get()) {
        Node* top = folder->children.front().get();
        return top->name == name ? top : nullptr;
    }
    return child(folder, name, m_collator.sortKey(name));
}

FileTreeModel::Node* FileTreeModel::child(const Node* folder, const QString& name, const QCollatorSortKey& key) const
{
    const auto& children = folder->children;
    // The wanted entry is looked for first as a folder and then as a file. Since folders sort
    // first, lower_bound lands where that kind would stand: for file "b" among [folder a, folder
    // z, file a, file b], the folder pass stops at folder z and fails, and the file pass stops at
    // file b.
    for (const bool dir : {true, false}) {
        const auto at = std::lower_bound(children.begin(), children.end(), 0, [&](const auto& c, int) {
            return sortsBefore(c->dir, *c->key, c->name, dir, key, name);
        });
        if (at != children.end() && (*at)->dir == dir && (*at)->name == name)
            return at->get();
    }
    return nullptr;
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
        // Skips "." and "..", but keeps other names that begin with a dot.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        bool isDir = e->d_type == DT_DIR;
        // Links, and entries whose file system reports no type, are looked up through fstatat
        // relative to the open folder; any other type counts as a file. A failed lookup (a link
        // leading nowhere, or a name removed since readdir) drops the entry.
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
    return entries;
}

void FileTreeModel::list(Node* node)
{
    // Watched before it is read, so nothing made in between is missed.
    watch(node);
    std::vector<Entry> entries = readFolder(node);
    node->listed = true;
    // There are no rows to insert, but hasChildren() now answers false for this folder, so views
    // are told to look at it again.
    if (entries.empty()) {
        const QModelIndex at = indexOf(node);
        emit dataChanged(at, at); // its expand button goes
        return;
    }
    // One collation key a name, kept with it, not one collation a comparison: a folder of
    // 100,000 files sorts in a fraction of the time, and a change sorts only what came.
    Nodes children;
    children.reserve(entries.size());
    for (Entry& e : entries)
        children.push_back(makeNode(std::move(e.name), e.dir, node));
    std::sort(children.begin(), children.end(), [](const auto& a, const auto& b) { return sortsBefore(a, b); });
    // A single insertion of every row is right here because an unlisted folder holds no rows yet.
    beginInsertRows(indexOf(node), 0, int(children.size()) - 1);
    node->children = std::move(children);
    node->renumber();
    endInsertRows();
}

void FileTreeModel::watch(Node* node)
{
    if (node->watch >= 0)
        return;
    node->watch = m_watch->add(nativePath(pathOf(node)));
    // A failed add leaves watch at -1; reread calls watch() again, so the next read of the folder
    // retries.
    if (node->watch >= 0)
        m_watched[node->watch].append(node);
}

void FileTreeModel::forget(Node* node)
{
    // Dropping the pending entry keeps refreshChanged from reaching a node that is about to be
    // freed. The recursion goes down through listed children only, since only they were watched.
    m_pending.remove(node);
    if (node->watch >= 0) {
        QList<Node*>& nodes = m_watched[node->watch];
        nodes.removeOne(node);
        if (nodes.isEmpty())
            m_watched.remove(node->watch);
        m_watch->remove(node->watch);
        node->watch = -1;
    }
    for (const auto& c : node->children)
        if (c->listed)
            forget(c.get());
}

void FileTreeModel::refresh(const QModelIndex& folder)
{
    Node* node = nodeOf(folder);
    // Files and the invisible root have nothing to read; an unlisted folder gets its first listing
    // instead.
    if (!node->dir || node == m_root.get())
        return;
    if (node->listed)
        reread(node);
    else
        list(node);
}

void FileTreeModel::nameChanged(int watch, const QByteArray& name)
{
    for (Node* node : m_watched.value(watch)) {
        Pending& pending = m_pending[node];
        // A node already due for a whole reread gathers no names. The set is bounded: the 65,537th
        // distinct name replaces it with a whole reread.
        if (pending.all)
            continue;
        pending.names.insert(name);
        if (pending.names.size() > kMaxPendingNames)
            pending = Pending{true, {}};
    }
    if (!m_changed->isActive())
        m_changed->start();
}

void FileTreeModel::folderGone(int watch)
{
    // Read again: it may be there again by the same path already, and is then watched anew. Its
    // folder looks at its name, which may be a link that now leads nowhere.
    for (Node* node : m_watched.take(watch)) {
        // With watch at -1, refreshChanged rereads the node whole and reread watches it again. The
        // parent is given the folder's name, so its row is checked again.
        node->watch = -1;
        m_pending[node] = Pending{true, {}};
        Pending& above = m_pending[node->parent];
        if (!above.all)
            above.names.insert(nativePath(node->name));
    }
    if (!m_changed->isActive())
        m_changed->start();
}

void FileTreeModel::overflowed()
{
    // Notices were lost, so every watched folder is reread whole.
    for (const QList<Node*>& nodes : std::as_const(m_watched))
        for (Node* node : nodes)
            m_pending[node] = Pending{true, {}};
    if (!m_changed->isActive())
        m_changed->start();
}

void FileTreeModel::refreshChanged()
{
    // One at a time: a change may forget folders still waiting, and takes them out of the queue.
    while (!m_pending.isEmpty()) {
        const auto first = m_pending.begin();
        Node* node = first.key();
        const Pending pending = first.value();
        // The entry is erased before acting: reread and recheck may forget nodes, which removes
        // their entries, so no iterator is kept across them.
        m_pending.erase(first);
        if (!node->listed || node == m_root.get())
            continue;
        // A folder without a watch may have missed notices, so only a whole reread is sure of it.
        if (pending.all || node->watch < 0)
            reread(node);
        else
            recheck(node, pending.names);
    }
}

QModelIndex FileTreeModel::index(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return {};
    Node* node = m_root->children.front().get();
    // cleanPath resolves "." and ".." first; "/" yields no parts, so the top row itself is
    // returned.
    for (const QString& part : QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!node->dir)
            return {};
        // Listing on the way emits row insertions, so a view sees each folder on the path filled.
        if (!node->listed)
            list(node);
        Node* next = child(node, part);
        if (!next) {
            // Perhaps made since the folder was read, and its change notice is still on the way.
            refresh(indexOf(node));
            next = child(node, part);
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
    case Qt::DisplayRole: return readableName(node->name);
    case Qt::DecorationRole:
        if (node->parent == m_root.get())
            return m_icons.icon(QAbstractFileIconProvider::Drive);
        return m_icons.icon(node->dir ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
    default: return {};
    }
}

Qt::ItemFlags FileTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Views then show no expand button for a file.
    if (!nodeOf(index)->dir)
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

bool FileTreeModel::hasChildren(const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    // A folder not yet listed is taken to have children, so it shows an expand button until
    // listing finds it empty.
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
