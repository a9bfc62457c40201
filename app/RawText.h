#pragma once
// A text box's text exactly as typed or loaded: Qt's plain-text view would turn no-break spaces
// into blanks, and an item file keeps them.
#include <QPlainTextEdit>
#include <QTextDocument>

inline QString RawText(const QPlainTextEdit* box)
{
    QString text = box->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}
