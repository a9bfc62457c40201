/*
 * Holds a data file's lines as TextLines together with the origin of the last load, and leaves
 * reading and writing to readTextFile and saveMemoText.
 */
#include "DataMemo.h"

namespace platform {

TDataMemo::TDataMemo(QWidget* parent) : QWidget(parent)
{
    setVisible(false);
}

void TDataMemo::Clear()
{
    m_text = TextLines();
    m_origin = TextFileOrigin();
}

void TDataMemo::Add(const QString& line)
{
    // The first line added to an empty memo sets the final break, so the text ends with one.
    if (m_text.lines.isEmpty())
        m_text.endsWithBreak = true;
    m_text.lines.append(line);
}

void TDataMemo::LoadFromFile(const QString& path)
{
    m_text = TextLines();
    m_text = readTextFile(path, &m_origin);
}

void TDataMemo::SetLines(const QStringList& lines)
{
    m_text.lines = lines;
    m_text.endsWithBreak = !lines.isEmpty();
}

void TDataMemo::SaveToFile(const QString& path)
{
    saveMemoText(path, m_text.lines, m_text.endsWithBreak, m_origin);
}

} // namespace platform
