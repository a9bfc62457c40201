#pragma once
// One running program per lock file: a second start sees the first one's lock and can say so.
// A lock left by a program that crashed is taken over.
#include <QLockFile>
#include <QString>

namespace platform {

class InstanceLock {
public:
    // Tries to take the lock at path, waiting up to waitMs for another holder to give it up.
    explicit InstanceLock(const QString& path, int waitMs = 0);
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when another running program holds the lock. A folder that cannot take a lock file
    // (read-only, say) is not a reason to refuse the start: nothing can be written there anyway.
    bool HeldElsewhere() const { return m_heldElsewhere; }
    bool Held() const { return m_lock.isLocked(); }

private:
    QLockFile m_lock;
    bool m_heldElsewhere = false;
};

} // namespace platform
