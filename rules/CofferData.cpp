/*
 * Implements the coffer data rules: splitting and joining index lines, checking that a line
 * round-trips, and building the stored backslash paths of the data files. ReadIndexLine splits
 * with SplitFields, folds extra pieces into the item path and pads to kIndexFieldCount.
 * IndexLineReadsBack tells whether FormatIndexLine would rebuild the same line. FreeItemPath
 * compares paths through a lowercased, backslash-only key.
 */
#include "CofferData.h"

#include "Files.h"

#include <QLocale>
#include <QSet>

namespace {

// Lowercased with the current locale and with each '/' turned into '\', so "Coffers/A.txt" and
// "coffers\a.txt" give the same key.
QString pathKey(const QString& path)
{
    QString key = QLocale().toLower(path);
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return key;
}

} // namespace

void SplitFields(const QString& text, const QString& delimiters, QStringList& pieces)
{
    const qsizetype n = text.size();
    if (delimiters.size() == 1) {
        // The index's one separator: a plain search, not a test of every character against a set.
        const QChar delimiter = delimiters.front();
        for (qsizetype start = 0; start < n;) {
            qsizetype end = text.indexOf(delimiter, start);
            if (end < 0)
                end = n;
            // Empty runs are skipped: "a~~b~" gives "a" and "b", since the doubled separator and
            // the trailing one leave end equal to start.
            if (end > start)
                pieces.append(text.mid(start, end - start));
            start = end + 1;
        }
        return;
    }
    // Leading runs of delimiters are skipped first, and each run after a piece is skipped as a
    // whole, so no piece is ever empty.
    const auto isDelimiter = [&](qsizetype i) { return delimiters.contains(text.at(i)); };
    qsizetype start = 0;
    while (start < n && isDelimiter(start))
        ++start;
    while (start < n) {
        qsizetype end = start;
        while (end < n && !isDelimiter(end))
            ++end;
        pieces.append(text.mid(start, end - start));
        start = end + 1;
        while (start < n && isDelimiter(start))
            ++start;
    }
}

bool ReadIndexLine(const QString& line, QStringList& fields)
{
    fields.clear();
    static const QString separator(kFieldSeparator);
    SplitFields(line, separator, fields);
    if (fields.isEmpty())
        return false;
    if (fields.size() > kIndexFieldCount) {
        // With "T~A~L~D~p~q" the six pieces are cut back to five, and the item path becomes "p~q".
        const QString last = fields.mid(kItemPath).join(kFieldSeparator);
        fields.resize(kIndexFieldCount);
        fields[kItemPath] = last;
    }
    // A short line such as "T~A" is padded with three empty fields.
    while (fields.size() < kIndexFieldCount)
        fields.append(QString());
    return true;
}

QString FormatIndexLine(const QStringList& fields)
{
    return fields.join(kFieldSeparator);
}

bool IndexLineReadsBack(const QString& line, const QStringList& fields)
{
    // With every field filled, the fields hold every piece of the line, so the line is longer than
    // their join exactly when it has a separator more than the join (doubled, leading or trailing).
    qsizetype length = fields.size() - 1;
    // The line "T~~A~L~D~p" gives five filled fields of length 4 + 5 = 9 against a line of 10, so
    // it does not read back.
    bool filled = fields.size() == kIndexFieldCount;
    for (const QString& field : fields) {
        length += field.size();
        filled = filled && !field.isEmpty();
    }
    if (length != line.size())
        return false;
    // With empty fields the length can match by chance: "~~T~A~" has length 6, like "T~A~~~", but
    // the join differs, so the join is compared.
    return filled || FormatIndexLine(fields) == line;
}

bool BreaksIndexLine(const QString& field)
{
    return field.contains(kFieldSeparator) || field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n'));
}

QString FieldBreakingIndexLine(std::initializer_list<NamedField> fields)
{
    for (const NamedField& field : fields)
        if (BreaksIndexLine(field.text))
            return field.name;
    return QString();
}

QString CofferListFile()
{
    return QStringLiteral("coffers.lst");
}

QString LanguageListFile()
{
    return QStringLiteral("codelangs.lst");
}

QString CoffersFolder()
{
    return QStringLiteral("coffers");
}

QString CofferIndexFile(const QString& coffer)
{
    return coffer + QStringLiteral(".cdb");
}

QString CofferFolder(const QString& coffer)
{
    return CoffersFolder() + QLatin1Char('\\') + coffer;
}

QString StoredPathOnDisk(const QString& storedPath)
{
    QString path = storedPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

QString ItemPath(const QString& coffer, const QString& fileName)
{
    return CofferFolder(coffer) + QLatin1Char('\\') + fileName;
}

QString FreeItemPath(const QString& coffer, const QString& fileName, const QStringList& taken)
{
    QSet<QString> keys;
    for (const QString& path : taken)
        keys.insert(pathKey(path));
    // The plain name is used when free; otherwise n counts up from 2, the number placed between
    // the stem and the extension, until a key not in taken turns up.
    QString candidate = ItemPath(coffer, fileName);
    if (!keys.contains(pathKey(candidate)))
        return candidate;
    const QString ext = platform::extractFileExt(fileName);
    const QString stem = fileName.left(fileName.size() - ext.size());
    for (int n = 2;; ++n) {
        candidate = ItemPath(coffer, QStringLiteral("%1 (%2)%3").arg(stem, QString::number(n), ext));
        if (!keys.contains(pathKey(candidate)))
            return candidate;
    }
}
