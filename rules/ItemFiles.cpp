#include "ItemFiles.h"

#include "Files.h"
#include "TextFile.h"

#include <QFile>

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

QString LoadCodeText(const QString& path)
{
    return platform::readTextFile(path).memoText();
}
