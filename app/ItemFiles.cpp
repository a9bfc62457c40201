/*
 * Provides the file checks and path rules for adding items. These are a NUL-byte probe, a test for
 * an existing file with an extension, loading a file as code text, and building item paths under
 * "coffers\<coffer>\". FreeItemPath picks the first path whose comparison key is absent from the
 * taken paths. Letter case and slash direction are ignored when comparing.
 */
#include "ItemFiles.h"

#include "platform/Files.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QLocale>
#include <QSet>
#include <algorithm>

namespace {

constexpr qsizetype kProbeSize = 8192;

// For example, "Coffers/Tools/A.cci" and "coffers\tools\a.cci" yield the same key.
QString pathKey(const QString& path)
{
    QString key = QLocale().toLower(path);
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return key;
}

} // namespace

bool IsBinaryFile(const QString& path)
{
    // Bytes past the end of a short file keep the filler, which is not NUL.
    QByteArray buffer(kProbeSize, 'z');
    QFile file;
    QString reason;
    // A file that cannot be opened counts as not binary.
    if (!platform::openRegularFile(file, path, reason))
        return false;
    const qint64 got = file.read(buffer.data(), kProbeSize);
    file.close();
    // A failed read also counts as not binary. After a short read the tail still holds 'z', so
    // only real NUL bytes match.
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

QString ItemPath(const QString& coffer, const QString& fileName)
{
    return QStringLiteral("coffers\\") + coffer + QLatin1Char('\\') + fileName;
}

QString FreeItemPath(const QString& coffer, const QString& fileName, const QStringList& taken)
{
    QSet<QString> keys;
    for (const QString& path : taken)
        keys.insert(pathKey(path));
    QString candidate = ItemPath(coffer, fileName);
    if (!keys.contains(pathKey(candidate)))
        return candidate;
    const QString ext = platform::extractFileExt(fileName);
    const QString stem = fileName.left(fileName.size() - ext.size());
    // Tries 2, 3, ... and places " (n)" between the stem and the extension. The loop ends because
    // the taken set is finite.
    for (int n = 2;; ++n) {
        candidate = ItemPath(coffer, QStringLiteral("%1 (%2)%3").arg(stem, QString::number(n), ext));
        if (!keys.contains(pathKey(candidate)))
            return candidate;
    }
}

bool BreaksIndexLine(const QString& field)
{
    return field.contains(QLatin1Char('~')) || field.contains(QLatin1Char('\r'))
        || field.contains(QLatin1Char('\n'));
}
