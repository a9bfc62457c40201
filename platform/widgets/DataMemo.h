#pragma once
// A hidden memo that only holds lines: the mirror of a data file that is never shown. It keeps a
// memo's semantics (a file that ended without a line break still does after a line is added)
// without the cost of a text layout, so index files of any size load quickly.
#include "TextFile.h"

#include <QWidget>

namespace platform {

class TDataMemo : public QWidget {
    Q_OBJECT
public:
    explicit TDataMemo(QWidget* parent = nullptr);

    const QStringList& Lines() const { return m_text.lines; }
    int Count() const { return int(m_text.lines.size()); }
    void Clear();
    // Appends a line after the last one; a memo cleared and filled this way ends every line with CR LF.
    void Add(const QString& line);
    // Replaces the lines with the file's; throws EFileError and leaves the memo empty on failure.
    void LoadFromFile(const QString& path);
    void SetLines(const QStringList& lines);
    // Writes the memo's text exactly (CR LF between lines, after the last only when it has one).
    // The lines still as the last load read them are taken from that file while it is unchanged.
    void SaveToFile(const QString& path);
    // The memo's text with '\n' line breaks.
    QString Text() const { return m_text.memoText(); }

private:
    TextLines m_text;
    TextFileOrigin m_origin;
};

} // namespace platform
