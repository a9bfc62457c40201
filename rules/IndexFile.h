#pragma once
// The active coffer's index as its file holds it: one index line per item, in file order, with the
// file's own ending, which lines it held in Windows-1252 (an index from the program's Windows days),
// and where a load found the lines, so that a write of mostly the same lines takes the unchanged
// ones from the file. csData holds the one that loads and saves the active coffer's index.
#include "TextFile.h"

#include <QString>
#include <QStringList>

class IndexFile {
public:
    const QStringList& Lines() const { return m_text.lines; }
    int Count() const { return int(m_text.lines.size()); }
    // Empty when every line is UTF-8; else one per line, true for a line in Windows-1252.
    const QList<bool>& Cp1252Lines() const { return m_text.cp1252; }
    // Appends a line after the last one: after SetLines every line ends with CR LF, while an index
    // loaded from a file that ended without a break still ends without one.
    void Add(const QString& line);
    // Replaces the lines with the file's; throws EFileError and leaves the index empty on failure.
    void Load(const QString& path);
    // Replaces the lines (and which are in Windows-1252), every one then followed by a break.
    void SetLines(const QStringList& lines, const QList<bool>& cp1252);
    // Writes the lines exactly (CR LF between them, after the last only when it has one), each in
    // the code page it is in; those still as the last load read them are taken from that file while
    // it is unchanged.
    void Save(const QString& path);

private:
    platform::TextLines m_text;
    platform::TextFileOrigin m_origin;
};
