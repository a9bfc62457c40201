#pragma once
// One running program per folder or file: a second start sees the first one's lock and can say so.
// The lock is the system's advisory lock on the folder or file itself, so it needs no new file and
// holds where none can be made (an immutable folder, one the user may not write, one that takes
// no new files); the system lets it go when its holder ends, crashed or not. Where the file system
// keeps no such lock (NFS, say), a lock file beside it stands in; one left by a crash is taken over.
#include <QLockFile>
#include <QString>

namespace platform {

class InstanceLock {
public:
    // Locks target, a folder or file that exists, or else lockFile, waiting up to waitMs for
    // another holder to give it up.
    InstanceLock(const QString& target, const QString& lockFile, int waitMs = 0);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Exactly one of these three: held here, held by another running program, or not to be had.
    bool Held() const { return m_fd >= 0 || m_file.isLocked(); }
    bool HeldElsewhere() const { return m_heldElsewhere; }
    // Why the target could not be locked (the system's reason) when neither it nor the lock file was.
    QString ErrorString() const { return m_error; }

private:
    int m_fd = -1;
    QLockFile m_file;
    bool m_heldElsewhere = false;
    QString m_error;
};

} // namespace platform
