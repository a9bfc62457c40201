#include "Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool fileExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool directoryExists(const QString& path)
{
    return QFileInfo(path).isDir();
}

bool deleteFile(const QString& path)
{
    // A file marked read-only stays, as on the original platform; root would remove it anyway.
    return fileExists(path) && (QFile::permissions(path) & QFileDevice::WriteOwner) && QFile::remove(path);
}

bool renameFile(const QString& from, const QString& to)
{
    // Like the original platform, a rename never replaces an existing file.
    if (QFileInfo::exists(to))
        return false;
    return QFile::rename(from, to);
}

bool createDir(const QString& path)
{
    if (QFileInfo::exists(path))
        return false;
    return QDir().mkdir(path);
}

bool removeDir(const QString& path)
{
    return QDir().rmdir(path);
}

bool openRegularFile(QFile& file, const QString& path, QString& reason)
{
    // A NUL would silently cut the name the file system sees, and open another file.
    if (path.contains(QChar(u'\0'))) {
        reason = QStringLiteral("The file name is not valid.");
        return false;
    }
    // Without O_NONBLOCK, opening a pipe with no writer waits for one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = QStringLiteral("It is not a regular file.");
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        reason = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

bool isRegularFile(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QStringList listFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

namespace {
qsizetype extensionDot(const QString& path)
{
    const qsizetype sep = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > sep ? dot : -1;
}
} // namespace

QString changeFileExt(const QString& path, const QString& ext)
{
    const qsizetype dot = extensionDot(path);
    return (dot < 0 ? path : path.left(dot)) + ext;
}

QString extractFileName(const QString& path)
{
    const qsizetype sep = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(sep + 1);
}

QString extractFileExt(const QString& path)
{
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? QString() : path.mid(dot);
}

} // namespace platform
