#include "CodeMemo.h"

#include "RawText.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>
#include <algorithm>

namespace platform {

namespace {

// Kept in the block format, which undo and redo restore with the block. Qt copies a block's
// format to a block split from it, so every way a line break is inserted clears it again.
constexpr int kSoftBreak = QTextFormat::UserProperty + 0x5b;

// What QTextCursor::insertText takes for a paragraph break.
bool IsBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xfdd0) || c == QChar(0xfdd1);
}

bool HasLongLine(const QString& text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = IsBreak(c) ? 0 : run + 1;
        if (run > TCodeMemo::kLongLine)
            return true;
    }
    return false;
}

// The pieces of a line: only a line longer than kLongLine is cut, never inside a surrogate pair.
std::vector<QStringView> Pieces(QStringView line)
{
    if (line.size() <= TCodeMemo::kLongLine)
        return {line};
    std::vector<QStringView> pieces;
    qsizetype from = 0;
    while (line.size() - from > TCodeMemo::kPieceLength) {
        qsizetype cut = from + TCodeMemo::kPieceLength;
        if (line[cut].isLowSurrogate() && line[cut - 1].isHighSurrogate())
            --cut;
        pieces.push_back(line.mid(from, cut - from));
        from = cut;
    }
    pieces.push_back(line.mid(from));
    return pieces;
}

QTextBlockFormat Marked(QTextBlockFormat format, bool soft)
{
    if (soft)
        format.setProperty(kSoftBreak, true);
    else
        format.clearProperty(kSoftBreak);
    return format;
}

} // namespace

TCodeMemo::TCodeMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    connect(document(), &QTextDocument::contentsChange, this, &TCodeMemo::FollowEdit);
}

bool TCodeMemo::FollowsSoftBreak(const QTextBlock& block)
{
    return block.isValid() && block.previous().isValid() && block.blockFormat().boolProperty(kSoftBreak);
}

void TCodeMemo::SetText(const QString& text)
{
    if (!HasLongLine(text)) {
        m_mayHaveSoftBreaks = false;
        setPlainText(text);
        // The text set is the text held, unless Qt took a character of it for a line break: the
        // first Find or Save after an open need not fetch it back.
        if (!text.contains(u'\r') && !text.contains(QChar::ParagraphSeparator)) {
            m_cache.text = text;
            m_cache.valid = true;
        }
        return;
    }
    m_mayHaveSoftBreaks = true;
    setPlainText(QString());
    QTextDocument* doc = document();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock(); // one change: the layout only forgets, it lays out what is shown
    InsertText(cursor, text);
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    setTextCursor(QTextCursor(doc));
}

void TCodeMemo::InsertText(QTextCursor& cursor, const QString& text)
{
    const QStringView all(text);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= all.size(); ++i) {
        if (i < all.size() && !IsBreak(all[i]))
            continue;
        const std::vector<QStringView> pieces = Pieces(all.mid(lineStart, i - lineStart));
        for (size_t p = 0; p < pieces.size(); ++p) {
            if (p > 0) {
                cursor.insertBlock(Marked(cursor.blockFormat(), true), cursor.charFormat());
                m_mayHaveSoftBreaks = true;
            }
            if (!pieces[p].isEmpty())
                cursor.insertText(pieces[p].toString());
        }
        if (i == all.size())
            break;
        if (all[i] == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n')
            ++i;
        cursor.insertBlock(Marked(cursor.blockFormat(), false), cursor.charFormat());
        lineStart = i + 1;
    }
}

QString TCodeMemo::Joined(const QString& raw, int from, int to, std::vector<qsizetype>* softStarts) const
{
    QString out;
    out.reserve(raw.size());
    int copied = from;
    for (QTextBlock block = document()->findBlock(from).next(); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int mark = block.position() - 1;
        out += QStringView(raw).mid(copied - from, mark - copied);
        if (FollowsSoftBreak(block)) {
            if (softStarts)
                softStarts->push_back(out.size());
        } else {
            out += QLatin1Char('\n');
        }
        copied = mark + 1;
    }
    out += QStringView(raw).mid(copied - from, to - copied);
    return out;
}

void TCodeMemo::FollowEdit(int position, int removed, int added)
{
    // A small edit is made to the kept text as well, so a Find after typing into a large item
    // searches at once; anything else, or anything that does not add up, fetches it again.
    constexpr int kSmallEdit = 4096;
    const auto forget = [this] {
        m_cache.valid = false;
        m_cache.text = QString();
        m_cache.softStarts.clear();
    };
    if (!m_cache.valid)
        return;
    const int held = document()->characterCount() - 1;
    if (m_mayHaveSoftBreaks || removed + added > kSmallEdit || position < 0 || position + added > held
        || position + removed > m_cache.text.size()) {
        forget();
        return;
    }
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    QString piece = cursor.selectedText();
    piece.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    m_cache.text.replace(position, removed, piece);
    if (m_cache.text.size() != held)
        forget();
}

const QString& TCodeMemo::Text() const
{
    if (m_cache.valid)
        return m_cache.text;
    m_cache.softStarts.clear();
    if (m_mayHaveSoftBreaks) {
        const QString raw = document()->toRawText();
        m_cache.text = Joined(raw, 0, int(raw.size()), &m_cache.softStarts);
    } else {
        m_cache.text = RawText(this);
    }
    m_cache.valid = true;
    return m_cache.text;
}

QString TCodeMemo::SelectedText() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return QString();
    return Joined(cursor.selectedText(), cursor.selectionStart(), cursor.selectionEnd(), nullptr);
}

// Each soft break before a point of the text adds one position in the document. A range that
// ends where a soft block begins ends at the close of the block before it.
int TCodeMemo::DocumentPosition(qsizetype textPos, bool end) const
{
    Text();
    const std::vector<qsizetype>& starts = m_cache.softStarts;
    const auto before = end ? std::lower_bound(starts.begin(), starts.end(), textPos)
                            : std::upper_bound(starts.begin(), starts.end(), textPos);
    return int(textPos + (before - starts.begin()));
}

QTextCursor TCodeMemo::CursorForText(qsizetype start, qsizetype length) const
{
    QTextCursor cursor(document());
    const int from = DocumentPosition(start, false);
    cursor.setPosition(from);
    cursor.setPosition(length > 0 ? DocumentPosition(start + length, true) : from, QTextCursor::KeepAnchor);
    return cursor;
}

QMimeData* TCodeMemo::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    data->setText(SelectedText());
    return data;
}

// Paste and drop: every line break of the text becomes a hard one, whatever block it lands in.
void TCodeMemo::insertFromMimeData(const QMimeData* source)
{
    if (!source || isReadOnly())
        return;
    const QString text = source->text();
    if (text.isNull())
        return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    InsertText(cursor, text);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TCodeMemo::ClearSoftBreaks(int from, int to)
{
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from && FollowsSoftBreak(block))
            QTextCursor(block).setBlockFormat(Marked(block.blockFormat(), false));
    }
}

// Backspace at the start of a soft block, or Delete at the end of the block before one, acts on
// the character the text has there, not on the invisible break.
bool TCodeMemo::DeleteAcrossSoftBreak(bool backward)
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        return false;
    QTextBlock block = cursor.block();
    int pos = cursor.position();
    bool moved = false;
    if (backward) {
        while (pos == block.position() && FollowsSoftBreak(block)) {
            block = block.previous();
            pos = block.position() + block.length() - 1;
            moved = true;
        }
    } else {
        while (pos == block.position() + block.length() - 1 && FollowsSoftBreak(block.next())) {
            block = block.next();
            pos = block.position();
            moved = true;
        }
    }
    if (!moved)
        return false;
    cursor.setPosition(pos);
    if (backward)
        cursor.deletePreviousChar();
    else
        cursor.deleteChar();
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

void TCodeMemo::keyPressEvent(QKeyEvent* event)
{
    if (!isReadOnly()) {
        // Shift+Enter too: Qt's line separator would reach the file as a character, not a break.
        if (event == QKeySequence::InsertParagraphSeparator || event == QKeySequence::InsertLineSeparator) {
            QTextCursor cursor = textCursor();
            cursor.insertBlock(Marked(cursor.blockFormat(), false), cursor.charFormat());
            setTextCursor(cursor);
            ensureCursorVisible();
            event->accept();
            return;
        }
        const bool backspace = event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
        if (m_mayHaveSoftBreaks && (backspace || event == QKeySequence::Delete) && DeleteAcrossSoftBreak(backspace)) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

// An input method commits through Qt's own insert, which copies a soft mark to the blocks it
// starts; those are cleared in the same undo step.
void TCodeMemo::inputMethodEvent(QInputMethodEvent* event)
{
    const QString& commit = event->commitString();
    if (isReadOnly() || !m_mayHaveSoftBreaks || std::none_of(commit.begin(), commit.end(), IsBreak)) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    const QTextCursor before = textCursor();
    const int from = std::max(0, std::min(before.selectionStart(), before.position() + event->replacementStart()));
    QTextCursor step(document());
    step.beginEditBlock();
    QPlainTextEdit::inputMethodEvent(event);
    ClearSoftBreaks(from, textCursor().position());
    step.endEditBlock();
}

} // namespace platform
