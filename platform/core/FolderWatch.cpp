#include "FolderWatch.h"

#include <QSocketNotifier>

#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

namespace {
// What changes a folder's listing; a file written in place does not.
constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF
                           | IN_ONLYDIR;
} // namespace

FolderWatch::FolderWatch(QObject* parent) : QObject(parent)
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return; // no notices: folders are read when opened, as without a watch
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FolderWatch::readNotices);
}

FolderWatch::~FolderWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int FolderWatch::add(const QByteArray& nativePath)
{
    if (m_fd < 0)
        return -1;
    const int watch = ::inotify_add_watch(m_fd, nativePath.constData(), kMask);
    if (watch >= 0)
        ++m_uses[watch];
    return watch;
}

void FolderWatch::remove(int watch)
{
    const auto use = m_uses.find(watch);
    if (use == m_uses.end() || --*use > 0)
        return;
    m_uses.erase(use);
    ::inotify_rm_watch(m_fd, watch);
}

void FolderWatch::readNotices()
{
    // A bounded number of reads a turn: in a storm of notices the rest waits for the next one.
    alignas(inotify_event) char buffer[64 * 1024];
    for (int reads = 0; reads < 16; ++reads) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            return; // EAGAIN: all read
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            inotify_event notice;
            std::memcpy(&notice, buffer + at, sizeof notice);
            const char* name = buffer + at + sizeof notice;
            at += ssize_t(sizeof notice + notice.len);
            if (notice.mask & IN_Q_OVERFLOW) {
                emit overflowed();
                continue;
            }
            if (!m_uses.contains(notice.wd))
                continue; // removed, or gone already
            if (notice.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                // A folder moved away keeps its watch; the path no longer leads there.
                m_uses.remove(notice.wd);
                if (!(notice.mask & IN_IGNORED))
                    ::inotify_rm_watch(m_fd, notice.wd);
                emit folderGone(notice.wd);
            } else if (notice.len > 0) {
                emit nameChanged(notice.wd, QByteArray(name, qsizetype(::strnlen(name, notice.len))));
            }
        }
    }
}

} // namespace platform
