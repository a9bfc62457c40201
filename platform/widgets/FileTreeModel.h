#pragma once
// The whole file system as a tree, folder by folder as they are opened: folders first, then the
// files (links followed; one that leads nowhere is left out), hidden ones included. Names are read as bytes, so a name that is
// not UTF-8 is listed too (see platform::pathFromNative); its path opens the file itself.
// A listed folder is read again when it changes on disk.
#include <QAbstractItemModel>
#include <QCollator>
#include <QFileIconProvider>
#include <QSet>

#include <memory>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace platform {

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

    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(Node* node) const;
    QString pathOf(const Node* node) const;
    std::vector<Entry> readFolder(const Node* node) const;
    void list(Node* node);
    void forget(Node* node);
    void folderChanged(const QString& path);
    void refreshChanged();

    std::unique_ptr<Node> m_root; // holds the one top row, "/"
    QCollator m_collator;
    QFileIconProvider m_icons;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_changed = nullptr;
    QSet<QString> m_pending;
};

} // namespace platform
