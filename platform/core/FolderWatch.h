#pragma once
// Watches folders through inotify by their native paths, so a path that is not UTF-8 is watched
// too, and tells which names in a folder came or went and when the folder itself went.
#include <QHash>
#include <QObject>

class QSocketNotifier;

namespace platform {

class FolderWatch : public QObject {
    Q_OBJECT
public:
    explicit FolderWatch(QObject* parent = nullptr);
    ~FolderWatch() override;

    // The folder's watch, -1 when it cannot be watched (not there, or the system's limit reached).
    // One folder reached by two paths has one watch; each add needs its remove.
    int add(const QByteArray& nativePath);
    void remove(int watch);

signals:
    // A name in the folder was made, removed or renamed, to or from.
    void nameChanged(int watch, const QByteArray& name);
    // The folder was removed or moved away; the watch is no more.
    void folderGone(int watch);
    // Notices were lost: anything watched may have changed.
    void overflowed();

private:
    void readNotices();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QHash<int, int> m_uses; // watch -> adds not yet removed
};

} // namespace platform
