#pragma once
// Whole-file text I/O in the forms the data files use: a list of lines (every line ends with
// CR LF) or a memo's text (exactly as held). Reading accepts CR, LF and CR LF; a NUL byte is a
// character like any other, so nothing after it is lost at the next write. Writes go through
// AtomicFile: a failed write leaves the old file whole and throws EFileError; a file that
// already holds the bytes is not rewritten.
#include "AtomicFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

// The lines of a text file and whether its last line ended with a line break.
struct TextLines {
    QStringList lines;
    bool endsWithBreak = false;
    // Empty when every line was UTF-8; else one per line, true for a line read as Windows-1252.
    QList<bool> cp1252;

    // The text as a memo holds it: lines joined by '\n', a final '\n' when the file had one.
    QString memoText() const;
    static TextLines fromMemoText(const QString& text);
};

// Bytes of a file to text, line by line: a line that is valid UTF-8 is UTF-8, any other is
// Windows-1252, so no byte is lost. A leading BOM is skipped (the writers keep the old file's).
QString decodeText(const QByteArray& bytes);
QByteArray encodeText(const QString& text);
// The bytes a line read as Windows-1252 came from; a character that code page lacks goes as UTF-8.
QByteArray encodeCp1252(QStringView text);

// Splits decoded text into lines by the reading rules.
TextLines splitLines(const QString& text);

// Where a read found its lines in the file, so that a later write of mostly the same lines can take
// the bytes of the unchanged ones from the file itself instead of encoding them and comparing them
// with it again. It vouches for nothing once the file is no longer in the state it was read in.
struct TextFileOrigin {
    FileIdentity file;          // unset: the file was not one that time stamps can vouch for
    QStringList lines;          // as read
    qint64 bom = 0;             // the bytes before the first line
    std::vector<quint32> sizes; // of each line's bytes in the file, its break included
    qsizetype exactFront = 0;   // leading lines whose bytes are their UTF-8 and CR LF
    qsizetype exactBack = 0;    // trailing lines likewise
};

// Reads a whole file; throws EFileError when it is missing or unreadable. With an origin, also
// where the lines lay, when the whole file is valid UTF-8 and settled (AtomicFile::SettledIdentity).
TextLines readTextFile(const QString& path, TextFileOrigin* origin = nullptr);
QStringList loadStrings(const QString& path);

// Writes every line followed by CR LF (an empty list gives an empty file).
void saveStrings(const QString& path, const QStringList& lines);
// Whether a rewrite keeps the byte-order mark the old file began with. The data files do; a file
// that is to hold the text and nothing else (an export) does not.
enum class OldBom { Keep, Drop };

// Writes a memo's text exactly, each '\n' as CR LF.
void saveMemoText(const QString& path, const QString& text, OldBom oldBom = OldBom::Keep);
// The same for the memo text of these lines (TextLines::memoText), without building it first.
void saveMemoText(const QString& path, const QStringList& lines, bool endsWithBreak, OldBom oldBom = OldBom::Keep);
// The same for lines mostly as read with this origin: those the same as read at either end are
// taken from the file while it is the one read, and give the very bytes their encoding would.
// Returns how many bytes came from the file. The origin is cleared once the file was replaced.
qint64 saveMemoText(const QString& path, const QStringList& lines, bool endsWithBreak, TextFileOrigin& origin);
// The same for lines as a read gave them: those it read as Windows-1252 go back in it, so a file
// from the program's Windows days stays as that program reads it. None of those is taken from the
// file (a file with one has no origin).
qint64 saveMemoText(const QString& path, const TextLines& text, TextFileOrigin& origin);
// Replaces the file with these bytes, or leaves it untouched and throws. A regular file that
// already holds exactly these bytes is left as it is (a read-only one still throws).
void writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace platform
