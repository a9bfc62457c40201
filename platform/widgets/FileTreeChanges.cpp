// How a listed folder follows the disk. Rows that went and rows that came are each shown in a few
// runs; when they lie scattered (every other file of a large folder deleted, say), they are first
// brought together by one change of order, so that no view pays for each run over the whole folder.
#include "FileTreeModel.h"

#include "FileTreeNode.h"
#include "Files.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
// More runs than this are brought together first.
constexpr size_t kFewRuns = 16;

// The runs of rows in `rows` (ascending, first and last of each).
std::vector<std::pair<int, int>> runsOf(const std::vector<char>& rows)
{
    std::vector<std::pair<int, int>> runs;
    for (int r = 0; r < int(rows.size());) {
        if (!rows[size_t(r)]) {
            ++r;
            continue;
        }
        const int first = r;
        while (r < int(rows.size()) && rows[size_t(r)])
            ++r;
        runs.emplace_back(first, r - 1);
    }
    return runs;
}
} // namespace

void FileTreeModel::reread(Node* node)
{
    watch(node);
    std::vector<Entry> fresh = readFolder(node);
    m_pending.remove(node); // all of it is read now
    auto& children = node->children;
    QHash<QString, int> rowOf;
    rowOf.reserve(qsizetype(children.size()));
    for (const auto& c : children)
        rowOf.insert(c->name, c->row);
    std::vector<char> gone(children.size(), 1);
    Nodes arrivals;
    std::vector<Node*> stale;
    for (Entry& e : fresh) {
        const auto at = rowOf.constFind(e.name);
        if (at != rowOf.cend() && children[size_t(*at)]->dir == e.dir) {
            gone[size_t(*at)] = 0;
            if (children[size_t(*at)]->listed && children[size_t(*at)]->watch < 0)
                stale.push_back(children[size_t(*at)].get());
        } else {
            arrivals.push_back(makeNode(std::move(e.name), e.dir, node));
        }
    }
    change(node, std::move(gone), std::move(arrivals));
    // A listed folder whose watch went and that is there again: what it holds now.
    for (Node* folder : stale)
        reread(folder);
}

void FileTreeModel::recheck(Node* node, const QSet<QByteArray>& names)
{
    const int fd = ::open(nativePath(pathOf(node)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        reread(node); // gone: shown empty, as a read finds it
        return;
    }
    std::vector<char> gone(node->children.size(), 0);
    Nodes arrivals;
    std::vector<Node*> stale;
    bool unsure = false;
    for (const QByteArray& name : names) {
        // As a read lists it: a link as what it leads to, and not at all when it leads nowhere.
        struct stat st {};
        bool there = ::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (!there && errno != ENOENT) {
            unsure = true; // not to be told from here (a folder that may be read but not searched)
            break;
        }
        if (there && S_ISLNK(st.st_mode))
            there = ::fstatat(fd, name.constData(), &st, 0) == 0;
        const bool dir = there && S_ISDIR(st.st_mode);
        const QString shown = pathFromNative(name);
        const QCollatorSortKey key = m_collator.sortKey(shown);
        Node* old = child(node, shown, key);
        if (old && there && old->dir == dir) {
            if (old->listed && old->watch < 0)
                stale.push_back(old);
            continue;
        }
        if (old)
            gone[size_t(old->row)] = 1;
        if (there)
            arrivals.push_back(makeNode(shown, dir, node, key));
    }
    ::close(fd);
    if (unsure) {
        reread(node);
        return;
    }
    change(node, std::move(gone), std::move(arrivals));
    for (Node* folder : stale)
        reread(folder);
}

void FileTreeModel::change(Node* node, std::vector<char> gone, Nodes arrivals)
{
    const bool some = !arrivals.empty() || std::find(gone.begin(), gone.end(), 1) != gone.end();
    dropRows(node, gone);
    addRows(node, std::move(arrivals));
    if (some && node->children.empty()) {
        const QModelIndex at = indexOf(node);
        emit dataChanged(at, at); // its expand button goes
    }
}

void FileTreeModel::dropRows(Node* node, const std::vector<char>& gone)
{
    std::vector<std::pair<int, int>> runs = runsOf(gone);
    if (runs.empty())
        return;
    auto& children = node->children;
    const QModelIndex at = indexOf(node);
    if (runs.size() > kFewRuns) {
        const QList<QPersistentModelIndex> parents{QPersistentModelIndex(at)};
        emit layoutAboutToBeChanged(parents, VerticalSortHint);
        std::stable_partition(children.begin(), children.end(), [&](const auto& c) { return !gone[size_t(c->row)]; });
        node->renumber();
        movePersistent(node);
        emit layoutChanged(parents, VerticalSortHint);
        const int stays = int(std::count(gone.begin(), gone.end(), 0));
        runs = {{stays, int(children.size()) - 1}};
    }
    // From the end, so the rows above keep their numbers.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        beginRemoveRows(at, run->first, run->second);
        for (int r = run->first; r <= run->second; ++r)
            forget(children[size_t(r)].get());
        children.erase(children.begin() + run->first, children.begin() + run->second + 1);
        node->renumber();
        endRemoveRows();
    }
}

void FileTreeModel::addRows(Node* node, Nodes arrivals)
{
    if (arrivals.empty())
        return;
    std::sort(arrivals.begin(), arrivals.end(), [](const auto& a, const auto& b) { return sortsBefore(a, b); });
    auto& children = node->children;
    const auto before = [](const auto& a, const auto& b) { return sortsBefore(a, b); };
    // Where each run of arrivals stands among the rows: (first arrival, count, row it becomes).
    struct Run {
        size_t from, count, row;
    };
    std::vector<Run> runs;
    for (size_t j = 0, i = 0; j < arrivals.size();) {
        i = size_t(std::lower_bound(children.begin() + qsizetype(i), children.end(), arrivals[j], before)
                   - children.begin());
        size_t end = j + 1;
        while (end < arrivals.size() && (i == children.size() || before(arrivals[end], children[i])))
            ++end;
        runs.push_back({j, end - j, i + j});
        j = end;
    }
    const QModelIndex at = indexOf(node);
    if (runs.size() > kFewRuns) {
        // All at the end in one run, then put in their places by one change of order.
        const size_t had = children.size();
        beginInsertRows(at, int(had), int(had + arrivals.size()) - 1);
        children.insert(children.end(), std::make_move_iterator(arrivals.begin()),
                        std::make_move_iterator(arrivals.end()));
        node->renumber();
        endInsertRows();
        const QList<QPersistentModelIndex> parents{QPersistentModelIndex(at)};
        emit layoutAboutToBeChanged(parents, VerticalSortHint);
        std::inplace_merge(children.begin(), children.begin() + qsizetype(had), children.end(), before);
        node->renumber();
        movePersistent(node);
        emit layoutChanged(parents, VerticalSortHint);
        return;
    }
    // In order, each at the row it is to have: the rows before it are all in place by then.
    for (const Run& run : runs) {
        beginInsertRows(at, int(run.row), int(run.row + run.count) - 1);
        const auto first = arrivals.begin() + qsizetype(run.from);
        children.insert(children.begin() + qsizetype(run.row), std::make_move_iterator(first),
                        std::make_move_iterator(first + qsizetype(run.count)));
        node->renumber();
        endInsertRows();
    }
}

void FileTreeModel::movePersistent(Node* node)
{
    // Inside a change of order the rows kept are told where they went; elsewhere Qt does it.
    QModelIndexList from;
    QModelIndexList to;
    const QModelIndexList all = persistentIndexList();
    for (const QModelIndex& p : all) {
        Node* n = nodeOf(p);
        if (p.isValid() && n->parent == node && p.row() != n->row) {
            from << p;
            to << createIndex(n->row, p.column(), n);
        }
    }
    changePersistentIndexList(from, to);
}

} // namespace platform
