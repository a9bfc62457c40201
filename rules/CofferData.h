#pragma once
// The coffer data's rules, without any control: how an index line is read and written, which field
// it may not hold, and where a coffer's files lie.
//
// An index line is five fields joined by the separator, one line per item, no escapes. Runs of
// separators count as one and empty fields vanish, so a field that is empty or holds the separator
// or a line break would not read back as written; such a field is refused before anything is stored.
#include <QString>
#include <QStringList>

// The fields of an index line in their order; each is also the list column that shows it.
enum IndexField : int { kTitle, kAuthor, kLanguage, kDate, kItemPath, kIndexFieldCount };

inline constexpr QChar kFieldSeparator = u'~';

// Appends the runs of text between delimiter characters; leading, trailing and repeated delimiters
// give no empty piece.
void SplitFields(const QString& text, const QString& delimiters, QStringList& pieces);

// The line's fields, always kIndexFieldCount of them, missing ones empty; pieces beyond the last
// field stay with it, so the line is written back as it was. False (fields empty) for a line that
// holds no field at all.
bool ReadIndexLine(const QString& line, QStringList& fields);

// The fields joined into one index line.
QString FormatIndexLine(const QStringList& fields);

// Whether the fields ReadIndexLine gave for the line join back into that very line; cheap for the
// usual line, whose fields are all filled.
bool IndexLineReadsBack(const QString& line, const QStringList& fields);

// A field that would break the index line: one holding the separator, CR or LF.
bool BreaksIndexLine(const QString& field);

// A named field's text, as a dialog offers it for a new line.
struct NamedField {
    QString name;
    QString text;
};
// The name of the first field that would break the index line; empty when all are fine.
QString FieldBreakingIndexLine(std::initializer_list<NamedField> fields);

// The data files and folders, relative to the working folder, in the stored (backslash) form.
QString CofferListFile();                       // the coffer names, one a line
QString LanguageListFile();                     // the language names, one a line
QString CoffersFolder();                        // holds one folder per coffer
QString CofferIndexFile(const QString& coffer); // the coffer's index lines
QString CofferFolder(const QString& coffer);    // the coffer's item files

// A path in the stored form as the disk takes it: every '\' a folder separator.
QString StoredPathOnDisk(const QString& storedPath);

// CofferFolder(coffer) + "\" + file name, as index lines store it.
QString ItemPath(const QString& coffer, const QString& fileName);

// The item path for a new item: ItemPath(coffer, fileName), unless one of the taken paths already
// names that file; then the first free "Stem (n).ext", n = 2, 3, ... Paths compare ignoring case
// and separator style, so two entries never share a file on any file system.
QString FreeItemPath(const QString& coffer, const QString& fileName, const QStringList& taken);
