#include "InstanceLock.h"

#include "Files.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The lock on what path names now, as an open file description: -1 with errno set when it cannot
// be had, EWOULDBLOCK when another holds it.
int LockTarget(const QByteArray& path)
{
    // A file may be replaced under its name (the updater's program is): the lock must be on the
    // file that bears the name once it is held, or two programs could each hold one.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Read-only is enough for the lock, and all that an unwritable folder or a running program
        // can be opened for; the lock must not pass to the programs this one starts.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return -1;
        int locked;
        do
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        struct stat held {};
        struct stat named {};
        if (locked == 0 && ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0
            && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return fd;
        const int error = locked != 0 ? errno : 0;
        ::close(fd);
        if (error != 0) {
            errno = error;
            return -1;
        }
    }
    errno = EWOULDBLOCK;
    return -1;
}

} // namespace

InstanceLock::InstanceLock(const QString& target, const QString& lockFile, int waitMs) : m_file(lockFile)
{
    const QDeadlineTimer deadline(waitMs);
    const QByteArray path = nativePath(target);
    int error = 0;
    for (;;) {
        m_fd = LockTarget(path);
        if (m_fd >= 0)
            return;
        error = errno;
        if (error != EWOULDBLOCK || deadline.hasExpired())
            break;
        QThread::msleep(20);
    }
    if (error == EWOULDBLOCK) {
        m_heldElsewhere = true;
        return;
    }
    // QLockFile takes over the lock of a holder that no longer runs; a running holder keeps its
    // lock however old it is, as it holds a file lock on it too.
    if (m_file.tryLock(int(deadline.remainingTime())))
        return;
    m_heldElsewhere = m_file.error() == QLockFile::LockFailedError;
    if (!m_heldElsewhere)
        m_error = QString::fromLocal8Bit(std::strerror(error));
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace platform
