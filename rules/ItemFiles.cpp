#include "ItemFiles.h"

#include "CofferData.h"

#include "Exceptions.h"
#include "Files.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr qsizetype kProbeSize = 8192;

} // namespace

bool IsBinaryFile(const QString& path)
{
    // Bytes past the end of a short file keep the filler, which is not NUL.
    QByteArray buffer(kProbeSize, 'z');
    QFile file;
    QString reason;
    if (!platform::openRegularFile(file, path, reason))
        return false;
    const qint64 got = file.read(buffer.data(), kProbeSize);
    file.close();
    if (got < 0)
        return false;
    return buffer.contains('\0');
}

bool IsAddableFile(const QString& path)
{
    return !platform::extractFileExt(path).isEmpty() && platform::fileExists(path);
}

void CheckCodeCapacity(const QString& path)
{
    const qint64 size = platform::regularFileSize(path);
    if (size > kCodeCapacity)
        throw platform::EFileError(
            QStringLiteral("Cannot load file \"%1\". It is too large: the code box holds at most %2 MB, "
                           "and the file has %3 MB.")
                .arg(platform::readableName(path), QString::number(kCodeCapacity >> 20),
                     QString::number(double(size) / double(1 << 20), 'f', 1)));
}

QString LoadCodeText(const QString& path)
{
    CheckCodeCapacity(path);
    return platform::readTextFile(path).memoText();
}

QString ItemFileOnDisk(const QString& itemPath)
{
    const auto refuse = [&] {
        throw platform::EFileError(QStringLiteral("The item path \"%1\" leads outside the folder \"%2\". Snippary "
                                                  "reads and writes item files only inside that folder.")
                                       .arg(platform::readableName(itemPath), CoffersFolder()));
    };
    const QString path = StoredPathOnDisk(itemPath);
    const QString folder = CoffersFolder();
    const QString clean = QDir::cleanPath(path);
    if (QDir::isAbsolutePath(path) || !clean.startsWith(folder + QLatin1Char('/')))
        refuse();

    // Links are followed as the system will follow them: the nearest part of the path that exists
    // is resolved, and the rest of it cannot lead anywhere else. A link that points nowhere would
    // still be followed by a write, to wherever it names. Asked of the system by the path's bytes,
    // which need not be UTF-8.
    const QString base = platform::canonicalPath(folder);
    if (base.isEmpty())
        return clean; // no coffers folder: nothing below it exists, and a write fails on its own
    QString probe = clean;
    QString rest;
    while (probe != folder) {
        const QFileInfo info(probe);
        if (platform::pathExists(probe)) {
            const QString resolved = platform::canonicalPath(probe) + rest;
            if (!resolved.startsWith(base + QLatin1Char('/')))
                refuse();
            return clean;
        }
        if (platform::isSymLink(probe))
            refuse();
        rest.prepend(QLatin1Char('/') + info.fileName());
        probe = info.path();
    }
    return clean;
}
