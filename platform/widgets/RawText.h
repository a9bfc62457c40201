#pragma once
// A text box's text exactly as typed or loaded: Qt's plain-text view would turn no-break spaces
// into blanks, and an item file or a report keeps them.
#include <QPlainTextEdit>
#include <QTextDocument>

namespace platform {

inline QString RawText(const QPlainTextEdit* box)
{
    QString text = box->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace platform
