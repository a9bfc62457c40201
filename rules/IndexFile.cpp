#include "IndexFile.h"

void IndexFile::Add(const QString& line)
{
    if (m_text.lines.isEmpty())
        m_text.endsWithBreak = true;
    m_text.lines.append(line);
    if (!m_text.cp1252.isEmpty())
        m_text.cp1252.append(false);
}

void IndexFile::Load(const QString& path)
{
    // Emptied first, so a failed read leaves no line of the index before.
    m_text = platform::TextLines();
    m_text = platform::readTextFile(path, &m_origin);
}

void IndexFile::SetLines(const QStringList& lines, const QList<bool>& cp1252)
{
    m_text.lines = lines;
    m_text.cp1252 = cp1252;
    m_text.endsWithBreak = !lines.isEmpty();
}

void IndexFile::Save(const QString& path)
{
    platform::saveMemoText(path, m_text, m_origin);
}
