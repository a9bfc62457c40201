#pragma once
// Files and folders. Paths are used as the platform gives them; relative ones are taken from the
// working folder. (Index lines store item paths with '\'; the coffer data map those themselves.)
#include <QString>
#include <QStringList>

class QFile;

namespace platform {

// File names are bytes; most are UTF-8, but not every one. A byte that is not part of valid UTF-8
// travels in a QString as the lone surrogate U+DC00 + byte, so the name reaches the system again
// exactly as it was. Show such names with readableName.
QString pathFromNative(const QByteArray& bytes);
QByteArray nativePath(const QString& path);
// The name with every byte that was not UTF-8 shown as U+FFFD.
QString readableName(const QString& name);

bool fileExists(const QString& path);
bool directoryExists(const QString& path);
// Whether the path (links followed) names anything.
bool pathExists(const QString& path);
// Whether the path itself is a symbolic link, whatever it leads to.
bool isSymLink(const QString& path);
// The absolute path a link names, one link followed; empty for a path that is no link.
QString symLinkTarget(const QString& path);
// The absolute path with every link, "." and ".." resolved, as the system resolves it; empty when
// it names nothing.
QString canonicalPath(const QString& path);
// False when the file is missing, marked read-only or cannot be removed.
bool deleteFile(const QString& path);
bool renameFile(const QString& from, const QString& to);
bool createDir(const QString& path);
bool removeDir(const QString& path); // only an empty folder
// Opens a file for reading without ever waiting on it: a pipe, socket or device is refused, as
// opening or reading one could block the program. On failure `reason` says why.
bool openRegularFile(QFile& file, const QString& path, QString& reason);
// Whether the path (links followed) names a regular file.
bool isRegularFile(const QString& path);
// Size of the regular file the path names (links followed); -1 when it names none.
qint64 regularFileSize(const QString& path);
// Names (not paths) of the plain files directly inside a folder.
QStringList listFiles(const QString& folder);

// A path with its extension (from the last '.' after the last separator) replaced.
QString changeFileExt(const QString& path, const QString& ext);
QString extractFileName(const QString& path);
QString extractFileExt(const QString& path);

} // namespace platform
