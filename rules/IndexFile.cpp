#include "IndexFile.h"

void IndexFile::Add(const QString& line)
{
    if (m_text.lines.isEmpty())
        m_text.endsWithBreak = true;
    m_text.lines.append(line);
}

void IndexFile::Load(const QString& path)
{
    // Emptied first, so a failed read leaves no line of the index before.
    m_text = platform::TextLines();
    m_text = platform::readTextFile(path, &m_origin);
}

void IndexFile::SetLines(const QStringList& lines)
{
    m_text.lines = lines;
    m_text.endsWithBreak = !lines.isEmpty();
}

void IndexFile::Save(const QString& path)
{
    platform::saveMemoText(path, m_text.lines, m_text.endsWithBreak, m_origin);
}
