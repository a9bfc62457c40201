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

} // namespace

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
    // A link stays a link: the file it names is the one replaced.
    const QFileInfo info(onDisk);
    if (info.isSymLink())
        onDisk = info.symLinkTarget();
    m_name = QFile::encodeName(onDisk);
    m_temp = m_name + ".~tmp";
    m_folder = QFile::encodeName(QFileInfo(onDisk).path());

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
        if (m_old >= 0) {
            QByteArray onDisk(bytes.size(), '\0');
            qsizetype got = 0;
            while (got < onDisk.size()) {
                const ssize_t n = ::read(m_old, onDisk.data() + got, size_t(onDisk.size() - got));
                if (n <= 0)
                    break;
                got += n;
            }
            if (got == bytes.size() && onDisk == bytes) {
                m_compared += got;
                return;
            }
        }
        StartReplacing();
        Write(bytes);
        return;
    }
    case Mode::Temporary:
        Put(bytes.constData(), bytes.size());
        return;
    case Mode::InPlace:
        m_inPlace.append(bytes);
        m_inPlaceSize += bytes.size();
        return;
    }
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
        // always wrote them.
        if (m_oldExists) {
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
    CopyOldPrefix();
}

void AtomicFile::CopyOldPrefix()
{
    QByteArray piece(kCopyPiece, '\0');
    for (qint64 done = 0; done < m_compared;) {
        const ssize_t n = ::pread(m_old, piece.data(), size_t(std::min<qint64>(kCopyPiece, m_compared - done)), done);
        if (n <= 0)
            Fail(SystemReason(n < 0 ? errno : EIO));
        Put(piece.constData(), n);
        done += n;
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
        if (m_old >= 0 && ::read(m_old, &more, 1) == 0) {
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
    CloseAll();
}

void AtomicFile::CommitInPlace()
{
    // What can be known to fail is checked before the first byte changes: the file-size limit
    // and the room on the disk.
    const qint64 size = m_compared + m_inPlaceSize;
    rlimit limit {};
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
    CloseAll();
}

} // namespace platform
