/*
 * File and folder operations on stored paths, whose backslashes become forward slashes before Qt
 * sees them; failure comes back as false, not as an exception. The name helpers work on the text
 * alone, an extension being the last '.' after the last separator of either kind.
 */
#include "Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

QString diskPath(const QString& storedPath)
{
    QString path = storedPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

bool fileExists(const QString& path)
{
    const QFileInfo info(diskPath(path));
    return info.exists() && !info.isDir();
}

bool directoryExists(const QString& path)
{
    return QFileInfo(diskPath(path)).isDir();
}

bool deleteFile(const QString& path)
{
    // Checking fileExists first means a folder is never removed here.
    return fileExists(path) && QFile::remove(diskPath(path));
}

bool renameFile(const QString& from, const QString& to)
{
    // Like the original platform, a rename never replaces an existing file.
    if (QFileInfo::exists(diskPath(to)))
        return false;
    return QFile::rename(diskPath(from), diskPath(to));
}

bool createDir(const QString& path)
{
    const QString onDisk = diskPath(path);
    // Anything already at the path gives false, and mkdir makes only the last level.
    if (QFileInfo::exists(onDisk))
        return false;
    return QDir().mkdir(onDisk);
}

bool removeDir(const QString& path)
{
    return QDir().rmdir(diskPath(path));
}

QStringList listFiles(const QString& folder)
{
    return QDir(diskPath(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

namespace {
qsizetype extensionDot(const QString& path)
{
    const qsizetype sep = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // For "a.b/c" sep is 3 and dot 1, so there is no extension; ".bashrc" gives 0, the whole name.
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
    // With no separator sep is -1 and the whole path is the name.
    return path.mid(sep + 1);
}

QString extractFileExt(const QString& path)
{
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? QString() : path.mid(dot);
}

} // namespace platform
