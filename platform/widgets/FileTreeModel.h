#pragma once
// The whole file system as a tree, folder by folder as they are opened: folders first, then the
// files (links followed; one that leads nowhere is left out), hidden ones included. Names are read as bytes, so a name
// that is not UTF-8 is listed too (see platform::pathFromNative); its path opens the file itself. A listed folder
// follows the disk: the names that changed are looked at again, at most once every 100 ms, and a folder that was
// removed and made again is watched again.
#include <QAbstractItemModel>
#include <QCollator>
#include <QFileIconProvider>
#include <QHash>
#include <QSet>

#include <memory>
#include <vector>

class QTimer;

namespace platform {

class FolderWatch;

class FileTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit FileTreeModel(QObject* parent = nullptr);
    ~FileTreeModel() override;

    // The row of an absolute path (cleaned first), listing the folders on the way; invalid when
    // nothing is there.
    QModelIndex index(const QString& path);
    using QAbstractItemModel::index;
    QString filePath(const QModelIndex& index) const;
    bool isDir(const QModelIndex& index) const;
    // Reads the folder again now instead of when the change notice comes. Not to be called from
    // inside one of the model's own change signals.
    void refresh(const QModelIndex& folder);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Node;
    struct Entry;
    // What a folder's change notices asked to look at since it was last read.
    struct Pending {
        bool all = false;
        QSet<QByteArray> names;
    };
    using Nodes = std::vector<std::unique_ptr<Node>>;

    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(Node* node) const;
    QString pathOf(const Node* node) const;
    std::unique_ptr<Node> makeNode(QString name, bool dir, Node* parent) const;
    std::unique_ptr<Node> makeNode(QString name, bool dir, Node* parent, const QCollatorSortKey& key) const;
    // A row of a listed folder by its name, found by its collation key.
    Node* child(const Node* folder, const QString& name) const;
    Node* child(const Node* folder, const QString& name, const QCollatorSortKey& key) const;
    std::vector<Entry> readFolder(const Node* node) const;
    void list(Node* node);
    void watch(Node* node);
    void forget(Node* node);

    // Changes of a listed folder, each shown in runs of rows (FileTreeChanges.cpp).
    void reread(Node* node);
    void recheck(Node* node, const QSet<QByteArray>& names);
    void change(Node* node, std::vector<char> gone, Nodes arrivals);
    void dropRows(Node* node, const std::vector<char>& gone);
    void addRows(Node* node, Nodes arrivals);
    void movePersistent(Node* node);

    void nameChanged(int watch, const QByteArray& name);
    void folderGone(int watch);
    void overflowed();
    void refreshChanged();

    std::unique_ptr<Node> m_root; // holds the one top row, "/"
    QCollator m_collator;
    QFileIconProvider m_icons;
    FolderWatch* m_watch = nullptr;
    QHash<int, QList<Node*>> m_watched; // one folder may be listed by two paths (a link)
    QTimer* m_changed = nullptr;
    QHash<Node*, Pending> m_pending;
};

} // namespace platform
