#include "Coffers.h"

#include "CofferData.h"

#include "Files.h"

#include <QFileInfo>

#include <algorithm>

bool IsContainedCofferName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    // A control character would split the coffer list's line, and a NUL would cut the file name.
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
    });
}

void DeleteCofferFromSystem(const QString& name)
{
    if (!IsContainedCofferName(name))
        return;
    platform::deleteFile(CofferIndexFile(name));

    const QString folder = StoredPathOnDisk(CofferFolder(name));
    const QFileInfo info(folder);
    // A linked folder leads out of the coffers tree: its files belong to someone else.
    if (info.isSymLink() || !info.isDir())
        return;
    for (const QString& file : platform::listFiles(folder))
        platform::deleteFile(folder + QLatin1Char('/') + file);
    platform::removeDir(folder);
}
