#include "AtomicFile.h"

#include "Exceptions.h"
#include "Files.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

AtomicFile::FaultHook g_faultHook = nullptr;
qint64 g_settlingNs = 2'000'000'000;

// Runs a system call unless a test makes its step fail; a failure is -1 with errno set.
template <class Call>
auto Run(AtomicFile::Step step, Call call) -> decltype(call())
{
    if (g_faultHook) {
        if (const int error = g_faultHook(step)) {
            errno = error;
            return -1;
        }
    }
    return call();
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

constexpr qsizetype kCopyPiece = 1 << 16;

qint64 Nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

FileIdentity IdentityOf(const struct stat& st)
{
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), Nanoseconds(st.st_mtim),
            Nanoseconds(st.st_ctim)};
}

// Reads [at, at + size) into bytes; false with errno set when that fails or the file ends before.
bool ReadAt(int fd, qint64 at, qsizetype size, QByteArray& bytes)
{
    bytes.resize(size);
    for (qsizetype got = 0; got < size;) {
        const ssize_t n = ::pread(fd, bytes.data() + got, size_t(size - got), at + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        got += n;
    }
    return true;
}

} // namespace

qint64 AtomicFile::SetSettlingTime(qint64 milliseconds)
{
    return std::exchange(g_settlingNs, milliseconds * 1'000'000) / 1'000'000;
}

FileIdentity AtomicFile::SettledIdentity(int fd)
{
    struct stat st {};
    timespec now{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return {};
    // The change time cannot be set back by any program, so it is the one that must be old; a
    // modification time in the future proves nothing either.
    const qint64 latest = std::max(Nanoseconds(st.st_ctim), Nanoseconds(st.st_mtim));
    if (Nanoseconds(now) - latest < g_settlingNs)
        return {};
    return IdentityOf(st);
}

bool AtomicFile::OldIs(const FileIdentity& identity) const
{
    struct stat st {};
    return identity.IsSet() && m_old >= 0 && ::fstat(m_old, &st) == 0 && IdentityOf(st) == identity;
}

void AtomicFile::SetFaultHook(FaultHook hook)
{
    g_faultHook = hook;
}

QString AtomicFile::TemporaryName(const QString& path)
{
    return path + QStringLiteral(".~tmp");
}

AtomicFile::AtomicFile(const QString& path) : m_path(path)
{
    QString onDisk = path;
    // A NUL would silently cut the name the file system sees.
    if (onDisk.isEmpty() || onDisk.contains(QChar(u'\0')))
        Fail(QStringLiteral("The file name is not valid."));
    // A link stays a link: the file it names is the one replaced. Names go to the system by their
    // bytes, which need not be UTF-8.
    if (isSymLink(onDisk))
        onDisk = symLinkTarget(onDisk);
    m_name = nativePath(onDisk);
    m_temp = m_name + ".~tmp";
    m_folder = nativePath(QFileInfo(onDisk).path());

    struct stat st {};
    if (::stat(m_name.constData(), &st) == 0) {
        // Neither a pipe, socket or device nor a folder is a data file; writing one could block,
        // and renaming over it would replace something that is not ours.
        if (!S_ISREG(st.st_mode))
            Fail(QStringLiteral("It is not a regular file."));
        // A file marked read-only stays as it is, as it would on the original platform.
        if (!(st.st_mode & S_IWUSR))
            Fail(QStringLiteral("The file is read-only."));
        m_oldExists = true;
        m_oldMode = st.st_mode & 07777;
        // Non-blocking, so a pipe put there since cannot hold the program up.
        m_old = ::open(m_name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (m_old >= 0 && (::fstat(m_old, &st) != 0 || !S_ISREG(st.st_mode))) {
            CloseAll();
            Fail(QStringLiteral("It is not a regular file."));
        }
        m_oldSize = st.st_size;
    }
    // What a write killed between naming its temporary file and the rename left behind.
    struct stat stale {};
    if (::lstat(m_temp.constData(), &stale) == 0 && S_ISREG(stale.st_mode))
        ::unlink(m_temp.constData());
}

AtomicFile::~AtomicFile()
{
    CloseAll();
    if (m_named)
        ::unlink(m_temp.constData());
}

void AtomicFile::CloseAll()
{
    if (m_old >= 0)
        ::close(m_old);
    if (m_out >= 0)
        ::close(m_out);
    m_old = m_out = -1;
}

void AtomicFile::Fail(const QString& why) const
{
    if (m_touched)
        throw EFileError(QStringLiteral("Cannot write file \"%1\". %2\nIts folder takes no new files, so it was "
                                        "being written in place and may now be incomplete.")
                             .arg(m_path, why));
    throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(m_path, why));
}

bool AtomicFile::OldStartsWith(const QByteArray& bytes) const
{
    if (m_old < 0)
        return false;
    QByteArray head(bytes.size(), '\0');
    return ::pread(m_old, head.data(), size_t(head.size()), 0) == head.size() && head == bytes;
}

void AtomicFile::Write(const QByteArray& bytes)
{
    switch (m_mode) {
    case Mode::Comparing: {
        // Compared with the file as it is now, not as it was loaded; a file that already holds
        // the bytes keeps its time stamps.
        if (m_old >= 0 && ReadAt(m_old, m_compared, bytes.size(), m_onDisk) && m_onDisk == bytes) {
            m_compared += bytes.size();
            return;
        }
        StartReplacing();
        Write(bytes);
        return;
    }
    case Mode::Temporary: Put(bytes.constData(), bytes.size()); return;
    case Mode::InPlace:
        m_inPlace.append(bytes);
        m_inPlaceSize += bytes.size();
        return;
    }
}

void AtomicFile::WriteOld(qint64 from, qint64 size)
{
    if (size <= 0)
        return;
    if (m_mode == Mode::Comparing) {
        // In their own place they are the bytes found there.
        if (m_old >= 0 && from == m_compared && from + size <= m_oldSize) {
            m_compared += size;
            return;
        }
        // Moved, they may still happen to match; what follows a first difference is copied.
        while (m_old >= 0 && size > 0) {
            const qsizetype n = qsizetype(std::min<qint64>(kCopyPiece, size));
            if (!ReadAt(m_old, from, n, m_moved) || !ReadAt(m_old, m_compared, n, m_onDisk) || m_moved != m_onDisk)
                break;
            m_compared += n;
            from += n;
            size -= n;
        }
        if (size == 0)
            return;
        StartReplacing();
    }
    CopyOld(from, size);
}

void AtomicFile::StartReplacing()
{
    // A file without a name until it is whole: a crash while it is written leaves nothing behind.
    int error = 0;
    m_out = Run(Step::CreateTemporary,
                [&] { return ::open(m_folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666); });
    if (m_out >= 0) {
        m_unnamed = true;
    } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        // A file system without unnamed files.
        m_out = Run(Step::CreateTemporary, [&] {
            return ::open(m_temp.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOCTTY, 0666);
        });
        m_named = m_out >= 0;
    }
    if (m_out < 0) {
        error = errno;
        // A folder that takes no new file may still let its files be written, as the original
        // always wrote them. Only that refusal: a disk that fails now must not turn a replace
        // that a crash leaves whole into a write that it can leave cut.
        if (m_oldExists && (error == EACCES || error == EPERM)) {
            m_out = ::open(m_name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            if (m_out >= 0) {
                m_mode = Mode::InPlace;
                return;
            }
        }
        Fail(SystemReason(error));
    }
    m_mode = Mode::Temporary;
    if (m_oldExists && ::fchmod(m_out, m_oldMode) != 0)
        Fail(SystemReason(errno));
    CopyOld(0, m_compared);
}

void AtomicFile::CopyOld(qint64 from, qint64 size)
{
    if (size <= 0)
        return;
    if (m_old < 0)
        Fail(SystemReason(EBADF));
    if (m_mode == Mode::InPlace) {
        // Read before the first byte is written in place, which could be over these.
        for (qint64 done = 0; done < size;) {
            QByteArray piece;
            const qsizetype n = qsizetype(std::min<qint64>(kCopyPiece, size - done));
            if (!ReadAt(m_old, from + done, n, piece))
                Fail(SystemReason(errno));
            m_inPlace.append(piece);
            m_inPlaceSize += n;
            done += n;
        }
        return;
    }
    // Within the system, without passing through the program; a file system that cannot copy
    // between these two files gets the bytes read and written.
    loff_t at = from;
    for (qint64 left = size; left > 0;) {
        const ssize_t n = Run(Step::Write,
                              [&] { return ::copy_file_range(m_old, &at, m_out, nullptr, size_t(left), 0); });
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF)) {
            QByteArray piece;
            while (left > 0) {
                const qsizetype part = qsizetype(std::min<qint64>(kCopyPiece, left));
                if (!ReadAt(m_old, at, part, piece))
                    Fail(SystemReason(errno));
                Put(piece.constData(), part);
                at += part;
                left -= part;
            }
            return;
        }
        if (n < 0)
            Fail(SystemReason(errno));
        // The old file ended before: it has changed since it was looked at.
        if (n == 0)
            Fail(SystemReason(EIO));
        left -= n;
    }
}

void AtomicFile::Put(const char* data, qsizetype size)
{
    // A short write carries no reason; writing the rest again makes the system give it.
    for (qsizetype done = 0; done < size;) {
        const ssize_t n = Run(Step::Write, [&] { return ::write(m_out, data + done, size_t(size - done)); });
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail(SystemReason(errno));
        if (n == 0)
            Fail(SystemReason(ENOSPC));
        done += n;
    }
}

void AtomicFile::Commit()
{
    if (m_mode == Mode::Comparing) {
        char more = 0;
        if (m_old >= 0 && ::pread(m_old, &more, 1, m_compared) == 0) {
            CloseAll();
            return;
        }
        StartReplacing();
    }
    if (m_mode == Mode::InPlace) {
        CommitInPlace();
        return;
    }
    // The system may report a failed write only here, after the data has left the program.
    if (Run(Step::Flush, [&] { return ::fdatasync(m_out); }) != 0)
        Fail(SystemReason(errno));
    if (m_unnamed) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_out);
        const auto link = [&] {
            return Run(Step::Name, [&] {
                return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, m_temp.constData(), AT_SYMLINK_FOLLOW);
            });
        };
        int linked = link();
        if (linked != 0 && errno == EEXIST && ::unlink(m_temp.constData()) == 0)
            linked = link();
        if (linked != 0)
            Fail(SystemReason(errno));
        m_unnamed = false;
        m_named = true;
    }
    const int out = std::exchange(m_out, -1);
    if (Run(Step::Close, [&] { return ::close(out); }) != 0)
        Fail(SystemReason(errno));
    if (Run(Step::Rename, [&] { return ::rename(m_temp.constData(), m_name.constData()); }) != 0)
        Fail(SystemReason(errno));
    m_named = false;
    m_replaced = true;
    CloseAll();
}

void AtomicFile::CommitInPlace()
{
    // What can be known to fail is checked before the first byte changes: the file-size limit
    // and the room on the disk.
    const qint64 size = m_compared + m_inPlaceSize;
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && rlim_t(size) > limit.rlim_cur)
        Fail(SystemReason(EFBIG));
    if (size > 0 && ::fallocate(m_out, FALLOC_FL_KEEP_SIZE, 0, size) != 0
        && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
        Fail(SystemReason(errno));
    m_touched = true;
    qint64 at = m_compared;
    for (const QByteArray& piece : std::exchange(m_inPlace, {})) {
        for (qsizetype done = 0; done < piece.size();) {
            const ssize_t n = Run(Step::Write, [&] {
                return ::pwrite(m_out, piece.constData() + done, size_t(piece.size() - done), at + done);
            });
            if (n <= 0)
                Fail(SystemReason(n < 0 ? errno : ENOSPC));
            done += n;
        }
        at += piece.size();
    }
    if (::ftruncate(m_out, size) != 0)
        Fail(SystemReason(errno));
    if (Run(Step::Flush, [&] { return ::fdatasync(m_out); }) != 0)
        Fail(SystemReason(errno));
    const int out = std::exchange(m_out, -1);
    if (Run(Step::Close, [&] { return ::close(out); }) != 0)
        Fail(SystemReason(errno));
    m_replaced = true;
    CloseAll();
}

} // namespace platform
