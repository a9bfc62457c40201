#pragma once
// The editor of an item. Qt lays a paragraph out again whole on every change, so a line of
// megabytes would take seconds a key press: such a line is held as several display blocks, each
// after the first marked as following a soft break. The text read back (Text, copy, drag) joins
// them again, so nothing a user did not edit changes; short lines are plain blocks as ever.
#include <QPlainTextEdit>
#include <QTextBlock>
#include <vector>

namespace platform {

class TCodeMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    // A line longer than this is cut into pieces of kPieceLength characters.
    static constexpr qsizetype kLongLine = 32 * 1024;
    static constexpr qsizetype kPieceLength = 8 * 1024;

    explicit TCodeMemo(QWidget* parent = nullptr);

    // Replaces the text and forgets the undo history, as setPlainText does.
    void SetText(const QString& text);
    // The text exactly as typed or loaded: '\n' between lines, no-break spaces kept.
    const QString& Text() const;
    // The joined text of the selection.
    QString SelectedText() const;
    // A cursor selecting length characters of Text() from start.
    QTextCursor CursorForText(qsizetype start, qsizetype length) const;
    // Whether the break before this block is one the text does not have.
    static bool FollowsSoftBreak(const QTextBlock& block);

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // Inserts plain text at the cursor: every line break a hard one, long lines cut into pieces.
    void InsertText(QTextCursor& cursor, const QString& text);
    void FollowEdit(int position, int removed, int added);
    QString Joined(const QString& raw, int from, int to, std::vector<qsizetype>* softStarts) const;
    int DocumentPosition(qsizetype textPos, bool end) const;
    void ClearSoftBreaks(int from, int to);
    bool DeleteAcrossSoftBreak(bool backward);

    struct Cache {
        bool valid = false;
        QString text;
        std::vector<qsizetype> softStarts; // offsets in text where a soft block begins
    };
    mutable Cache m_cache;
    bool m_mayHaveSoftBreaks = false;
};

} // namespace platform
