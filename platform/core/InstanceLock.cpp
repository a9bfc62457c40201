#include "InstanceLock.h"

#include "Files.h"

namespace platform {

InstanceLock::InstanceLock(const QString& path, int waitMs) : m_lock(path)
{
    // QLockFile takes over the lock of a holder that no longer runs; a running holder keeps
    // its lock however old it is, as it holds a file lock on it too.
    if (!m_lock.tryLock(waitMs))
        m_heldElsewhere = m_lock.error() == QLockFile::LockFailedError;
}

} // namespace platform
