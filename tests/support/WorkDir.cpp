/*
 * TempWorkDir makes a temporary folder the current directory for its lifetime and reports a
 * program path inside it through a process-wide hook; its helpers resolve names against that
 * folder. The other types set up scoped file-system conditions: a thread that releases a pipe's
 * reader, a folder that refuses writes, and zero settling time for AtomicFile. stampOf and age
 * give inode and time stamps for comparing files.
 */
#include "WorkDir.h"

#include "AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {
// While unset, a work dir only changes the current directory.
TempWorkDir::ProgramPathHook g_programPath;
} // namespace

void TempWorkDir::setProgramPathHook(ProgramPathHook hook)
{
    g_programPath = std::move(hook);
}

// The previous directory is recorded before the switch so the destructor can return to it.
TempWorkDir::TempWorkDir(const QString& exeName) : m_previous(QDir::currentPath())
{
    EXPECT_TRUE(m_dir.isValid());
    QDir::setCurrent(m_dir.path());
    m_exe = m_dir.filePath(exeName);
    if (g_programPath)
        g_programPath(m_exe);
}

TempWorkDir::~TempWorkDir()
{
    QDir::setCurrent(m_previous);
    // An empty path tells the hook that the work dir is gone.
    if (g_programPath)
        g_programPath(QString());
}

QString TempWorkDir::file(const QString& relative) const
{
    return m_dir.filePath(relative);
}

void TempWorkDir::write(const QString& relative, const QByteArray& bytes) const
{
    const QString full = file(relative);
    QDir().mkpath(QFileInfo(full).path());
    QFile f(full);
    // An ASSERT in a void helper leaves only this function; the test goes on unless the caller
    // checks for a fatal failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << full.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray TempWorkDir::read(const QString& relative) const
{
    QFile f(file(relative));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << relative.toStdString();
        return {};
    }
    return f.readAll();
}

bool TempWorkDir::exists(const QString& relative) const
{
    return QFileInfo::exists(file(relative));
}

void TempWorkDir::mkdir(const QString& relative) const
{
    QDir().mkpath(file(relative));
}

void TempWorkDir::makeReadOnly(const QString& relative) const
{
    // Read bits only: write permission is removed for owner, group and others.
    QFile::setPermissions(file(relative), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

QString TempWorkDir::mkfifo(const QString& relative) const
{
    const QString full = file(relative);
    QDir().mkpath(QFileInfo(full).path());
    EXPECT_EQ(::mkfifo(QFile::encodeName(full).constData(), 0644), 0) << relative.toStdString();
    return full;
}

std::map<std::string, std::string> TempWorkDir::contents() const
{
    std::map<std::string, std::string> out;
    const QDir root(path());
    QDirIterator it(path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Keys are relative paths in the file system's encoding. A symlink maps to its target, a
        // folder or special file to a marker, and a regular file to its bytes.
        std::string& entry = out[QFile::encodeName(root.relativeFilePath(info.filePath())).toStdString()];
        if (info.isSymLink())
            entry = "-> " + QFile::encodeName(info.symLinkTarget()).toStdString();
        else if (info.isDir())
            entry = "<folder>";
        else if (!info.isFile())
            entry = "<special>"; // a pipe is never read: that would wait for a writer
        else
            entry = read(root.relativeFilePath(info.filePath())).toStdString();
    }
    return out;
}

PipeRelease::PipeRelease(const QString& fifoPath)
{
    const QByteArray path = QFile::encodeName(fifoPath);
    m_thread = std::thread([this, path] {
        // Polls every 20 ms until the destructor sets m_stop, so any number of readers can be
        // released in turn.
        while (!m_stop) {
            // A non-blocking open for writing succeeds only while a reader has the pipe open;
            // closing it again gives that reader its end of file.
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                m_released = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

PipeRelease::~PipeRelease()
{
    // The loop may sleep up to 20 ms before it sees the stop flag, so the join can wait that long.
    m_stop = true;
    m_thread.join();
}

RefusingFolder::RefusingFolder(const QString& folder) : m_folder(QFile::encodeName(folder))
{
    // As root, mode bits do not stop writes, so the folder is marked immutable instead; m_ok
    // records whether chattr succeeded.
    if (geteuid() == 0) {
        m_immutable = true;
        m_ok = std::system(("chattr +i '" + m_folder + "' 2>/dev/null").constData()) == 0;
    } else {
        m_ok = chmod(m_folder.constData(), 0555) == 0;
    }
}

RefusingFolder::~RefusingFolder()
{
    // Undoes only what the constructor did: it clears the immutable flag if that flag was set, and
    // otherwise sets the mode back to 0755.
    if (m_immutable && m_ok)
        EXPECT_EQ(std::system(("chattr -i '" + m_folder + "'").constData()), 0);
    else if (!m_immutable)
        chmod(m_folder.constData(), 0755);
}

// SetSettlingTime returns the earlier value, which the destructor restores.
SettledAtOnce::SettledAtOnce() : m_previous(platform::AtomicFile::SetSettlingTime(0)) {}

SettledAtOnce::~SettledAtOnce()
{
    platform::AtomicFile::SetSettlingTime(m_previous);
}

FileStamp stampOf(const QString& path)
{
    struct stat st {};
    stat(QFile::encodeName(path).constData(), &st);
    return {st.st_ino, st.st_mtim};
}

FileStamp age(const QString& path)
{
    // Sets both the access time and the modification time to one fixed moment, so the returned
    // stamp differs from one taken after a later write.
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, QFile::encodeName(path).constData(), past, 0);
    return stampOf(path);
}

} // namespace testsupport
