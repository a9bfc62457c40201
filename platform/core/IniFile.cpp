/*
 * Keeps a settings file as its raw lines in memory and answers every read by scanning those lines,
 * so comments and unknown lines survive a rewrite. Lookups go through findSection, then findKey:
 * each is a linear, case-insensitive scan, and a section runs until the next line that starts with
 * '['. All writes end in SetValue, which replaces, appends or inserts one "key=value" line.
 * Immediate mode saves an edited copy and adopts it only after the save; Deferred mode edits
 * m_lines and leaves saving to UpdateFile.
 */
#include "IniFile.h"

#include "Exceptions.h"
#include "TextFile.h"

namespace platform {

namespace {

// A line is a header when, once trimmed, it starts with '['; the name is what lies before the
// first ']', or the rest of the line when there is none, so " [ Main ] x" gives "Main".
bool sectionName(const QString& line, QString& name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return true;
}

// Splits at the first '=', so "a=b=c" gives key "a" and value "b=c"; a line with no '=' or with an
// empty key is not an entry.
bool keyOf(const QString& line, QString& key, QString& value)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1).trimmed();
    // A value in matching quotes is read without them.
    if (value.size() >= 2
        && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            || (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
        value = value.mid(1, value.size() - 2);
    return !key.isEmpty();
}

} // namespace

TIniFile::TIniFile(const QString& fileName, Mode mode) : m_fileName(fileName), m_deferred(mode == Deferred)
{
    // Any EFileError leaves m_lines empty, so reads give their defaults and the first write
    // creates the file.
    try {
        const TextLines text = readTextFile(fileName);
        m_lines.assign(text.lines.begin(), text.lines.end());
    } catch (const EFileError&) {
        // A missing or unreadable file reads as empty.
    }
}

// The first matching header wins, so later copies of a repeated section are never read or written.
qsizetype TIniFile::findSection(const std::vector<QString>& lines, const QString& section)
{
    QString name;
    for (size_t i = 0; i < lines.size(); ++i)
        if (sectionName(lines[i], name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return qsizetype(i);
    return -1;
}

qsizetype TIniFile::findKey(const std::vector<QString>& lines, const QString& section, const QString& key)
{
    const qsizetype s = findSection(lines, section);
    if (s < 0)
        return -1;
    QString name, k, v;
    // The scan stops at the next header, so only keys inside that first section match, and the
    // first matching key wins.
    for (size_t i = size_t(s) + 1; i < lines.size(); ++i) {
        if (sectionName(lines[i], name))
            break;
        if (keyOf(lines[i], k, v) && k.compare(key, Qt::CaseInsensitive) == 0)
            return qsizetype(i);
    }
    return -1;
}

bool TIniFile::SectionExists(const QString& section) const
{
    return findSection(m_lines, section) >= 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return findKey(m_lines, section, key) >= 0;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const qsizetype i = findKey(m_lines, section, key);
    if (i < 0)
        return def;
    QString k, v;
    // The found line is parsed again to get its value, with quotes already stripped by keyOf.
    keyOf(m_lines[size_t(i)], k, v);
    return v;
}

bool TIniFile::parseInteger(const QString& text, int& value)
{
    const QString t = text.trimmed();
    bool ok = false;
    int v = 0;
    // "$1F" and "0x1f" both give 31, and "12" gives 12; empty text or a number too big for int
    // fails.
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toInt(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toInt(&ok, 16);
    else
        v = t.toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    int value = def;
    // A missing key reads as an empty string, which parseInteger rejects, so def comes back.
    return parseInteger(ReadString(section, key, QString()), value) ? value : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    // "2" reads true and "0" false; text that is not an integer gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    if (m_deferred) {
        SetValue(m_lines, section, key, value);
        m_pending = true;
        return;
    }
    // The copy is adopted only after saveStrings returns, so if it throws, m_lines still matches
    // the file.
    std::vector<QString> lines = m_lines;
    SetValue(lines, section, key, value);
    saveStrings(m_fileName, QStringList(lines.begin(), lines.end()));
    m_lines = std::move(lines);
}

void TIniFile::UpdateFile()
{
    if (!m_pending)
        return;
    // m_pending is cleared only after a successful save, so a failed UpdateFile can be called
    // again.
    saveStrings(m_fileName, QStringList(m_lines.begin(), m_lines.end()));
    m_pending = false;
}

void TIniFile::SetValue(std::vector<QString>& lines, const QString& section, const QString& key, const QString& value)
{
    // A value that starts and ends with the same quote character reads back without those quotes.
    const QString entry = key + QLatin1Char('=') + value;
    const qsizetype k = findKey(lines, section, key);
    if (k >= 0) {
        lines[size_t(k)] = entry;
        return;
    }
    const qsizetype s = findSection(lines, section);
    // An unknown section is added at the end of the file: its header, then the entry.
    if (s < 0) {
        lines.push_back(QLatin1Char('[') + section + QLatin1Char(']'));
        lines.push_back(entry);
        return;
    }
    // After the section's last non-blank line.
    size_t at = size_t(s) + 1;
    QString name;
    // A header at 0, "a=1" at 1, a blank line at 2 and "[B]" at 3 give at = 2, so the blank line
    // stays before "[B]".
    for (size_t i = at; i < lines.size() && !sectionName(lines[i], name); ++i)
        if (!lines[i].trimmed().isEmpty())
            at = i + 1;
    lines.insert(lines.begin() + qsizetype(at), entry);
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    // QString::number gives plain decimal, which parseInteger reads back.
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace platform
