// The item editor holding a long line as several blocks: what is read back, and every way of
// editing next to a break the text does not have.
#include "CodeMemo.h"
#include "RawText.h"
#include "SameLong.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <gtest/gtest.h>
#include <functional>

using platform::TCodeMemo;
using testsupport::SameLong;

namespace {

// The most characters a block after a cut may hold, as the Loading checks confirm.
constexpr qsizetype kPiece = TCodeMemo::kPieceLength;

// A line of characters that differ from their neighbours, so a shifted cut or a lost character shows.
QString Line(qsizetype length, char first = 'a')
{
    // The letters cycle every 23 characters from first. With 'a', Line(25) is "a" through "w",
    // then "ab".
    QString line;
    line.reserve(length);
    for (qsizetype i = 0; i < length; ++i)
        line += QLatin1Char(char(first + i % 23));
    return line;
}

// This is four full pieces plus one of kPiece - 1000 characters.
const QString kLong = Line(5 * kPiece - 1000); // over the limit: five blocks
// One character outside the Basic Multilingual Plane, stored as two QChars (a surrogate pair).
const QString kPair = QStringLiteral("\U0001F600");

// The test name, the text to load, and the block count expected after SetText.
struct LoadCase {
    const char* name;
    QString text;
    int blocks;
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

// The memo is sized and shown so that cursorRect yields real coordinates, as the drop test needs.
class CodeMemoTest : public testing::Test {
public:
    void SetUp() override
    {
        memo.resize(600, 300);
        memo.show();
        memo.setFocus();
    }
    // The document position of a point of the text; at a soft break, either side of it.
    int At(qsizetype textPos, bool beforeBreak = false) const
    {
        // At the text offset of a soft break, CursorForText lands at the start of the following
        // block. beforeBreak steps back over the block separator to the end of the previous block.
        // For kLong and kPiece, that gives kPiece + 1 or kPiece.
        const QTextCursor cursor = memo.CursorForText(textPos, 0);
        return cursor.position() - (beforeBreak ? 1 : 0);
    }
    void PlaceAt(int docPos)
    {
        QTextCursor cursor = memo.textCursor();
        cursor.setPosition(docPos);
        memo.setTextCursor(cursor);
    }
    void Press(Qt::Key key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Both events are sent straight to the memo, so no window system is involved.
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(&memo, &press);
        QApplication::sendEvent(&memo, &release);
    }
    void SelectText(qsizetype start, qsizetype length) { memo.setTextCursor(memo.CursorForText(start, length)); }
    // Undo gives back the text exactly; redo gives the edit and its blocks again.
    void ExpectUndoAndRedo(const QString& before, const QString& after)
    {
        // The block count is taken before any undo. After all the redos it must match, so redo
        // rebuilds the same cuts. The final undo leaves the memo at the original text.
        QTextDocument* doc = memo.document();
        const int blocks = memo.blockCount();
        while (doc->isUndoAvailable())
            memo.undo();
        EXPECT_TRUE(SameLong<QString>(memo.Text(), before));
        while (doc->isRedoAvailable())
            memo.redo();
        EXPECT_TRUE(SameLong<QString>(memo.Text(), after));
        EXPECT_EQ(memo.blockCount(), blocks);
        while (doc->isUndoAvailable())
            memo.undo();
        EXPECT_TRUE(SameLong<QString>(memo.Text(), before));
    }

    TCodeMemo memo;
};

class Loading : public CodeMemoTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(Loading, GivesBackTheTextExactlyAndCutsOnlyLongLines)
{
    // The document must come back unmodified, with no undo step and the cursor at 0. Every block
    // after a soft break must follow a block of at most kPiece characters (length() - 1 drops the
    // separator) and must not begin with the low half of a split pair.
    const LoadCase& c = GetParam();
    memo.SetText(c.text);
    EXPECT_TRUE(SameLong<QString>(memo.Text(), c.text));
    EXPECT_EQ(memo.blockCount(), c.blocks);
    EXPECT_FALSE(memo.document()->isModified());
    EXPECT_FALSE(memo.document()->isUndoAvailable());
    EXPECT_EQ(memo.textCursor().position(), 0);
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
        if (TCodeMemo::FollowsSoftBreak(block)) {
            EXPECT_LE(block.previous().length() - 1, kPiece);
            EXPECT_FALSE(block.text().front().isLowSurrogate()) << block.blockNumber();
        }
    }
}

// The expected counts work out as follows. "int a;\n\tint b;\n" gives 3 blocks, the last one
// empty. kLong + "\n" gives 5+1, "x", "", kLong and "y" give 8, and two kLongs give 10. The pair
// case has 6*kPiece+1 QChars and the no-break-space case 5*kPiece+1, which give 7 and 6 blocks. In
// the pair case the pair straddles the first cut at kPiece, so that cut must move.
INSTANTIATE_TEST_SUITE_P(
    CodeMemo, Loading,
    testing::Values(LoadCase{"ShortLines", "int a;\n\tint b;\n", 3},
                    LoadCase{"AtTheLimit", Line(TCodeMemo::kLongLine), 1},
                    LoadCase{"OneOverTheLimit", Line(TCodeMemo::kLongLine + 1), 5},
                    LoadCase{"LongWithFinalBreak", kLong + "\n", 6},
                    LoadCase{"LongAmongShort", "x\n\n" + kLong + "\ny", 8},
                    LoadCase{"SurrogatePairAtTheCut", Line(kPiece - 1) + kPair + Line(5 * kPiece), 7},
                    LoadCase{"NoBreakSpacesKept", Line(3 * kPiece) + QChar(0xa0) + Line(2 * kPiece), 6},
                    LoadCase{"TwoLongLines", kLong + "\n" + kLong, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// expected is the whole text after the edit, with no soft breaks.
struct EditCase {
    const char* name;
    qsizetype at;     // a point of the text
    bool beforeBreak; // at a soft break: the end of the block before it
    std::function<void(CodeMemoTest&)> edit;
    QString expected;
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditNearSoftBreak : public CodeMemoTest, public testing::WithParamInterface<EditCase> {};

TEST_P(EditNearSoftBreak, ChangesOnlyWhatWasEditedAndUndoesExactly)
{
    // The memo starts from kLong, the cursor is placed on the case's side of any soft break, and
    // then the edit runs.
    const EditCase& c = GetParam();
    memo.SetText(kLong);
    PlaceAt(At(c.at, c.beforeBreak));
    c.edit(*this);
    EXPECT_TRUE(SameLong<QString>(memo.Text(), c.expected));
    ExpectUndoAndRedo(kLong, c.expected);
}

// Return carries "\r", the text a keyboard sends with it.
const auto kEnter = [](CodeMemoTest& t) { t.Press(Qt::Key_Return, "\r"); };
const auto kKeypadEnter = [](CodeMemoTest& t) { t.Press(Qt::Key_Enter, "\r", Qt::KeypadModifier); };
const auto kShiftEnter = [](CodeMemoTest& t) { t.Press(Qt::Key_Return, "\r", Qt::ShiftModifier); };
const auto kBackspace = [](CodeMemoTest& t) { t.Press(Qt::Key_Backspace, "\b"); };
const auto kDelete = [](CodeMemoTest& t) { t.Press(Qt::Key_Delete); };
const auto kTypeX = [](CodeMemoTest& t) { t.Press(Qt::Key_X, "x"); };
const auto kTwoEnters = [](CodeMemoTest& t) {
    kEnter(t);
    kEnter(t);
};

// At text offset kPiece, Enter produces the same text from either side of the soft break: the
// break becomes one real newline. Backspace at the start of the third block removes the character
// at 2*kPiece - 1, and Delete at the end of the second removes the one at 2*kPiece. The soft break
// is never what gets deleted.
INSTANTIATE_TEST_SUITE_P(CodeMemo, EditNearSoftBreak,
                         testing::Values(EditCase{"EnterInsideAContinuation", kPiece + 100, false, kEnter,
                                                  kLong.left(kPiece + 100) + "\n" + kLong.mid(kPiece + 100)},
                                         EditCase{"KeypadEnterInsideAContinuation", 3 * kPiece + 5, false, kKeypadEnter,
                                                  kLong.left(3 * kPiece + 5) + "\n" + kLong.mid(3 * kPiece + 5)},
                                         EditCase{"ShiftEnterInsideAContinuation", kPiece + 7, false, kShiftEnter,
                                                  kLong.left(kPiece + 7) + "\n" + kLong.mid(kPiece + 7)},
                                         EditCase{"EnterAtTheStartOfAContinuation", kPiece, false, kEnter,
                                                  kLong.left(kPiece) + "\n" + kLong.mid(kPiece)},
                                         EditCase{"EnterBeforeASoftBreak", kPiece, true, kEnter,
                                                  kLong.left(kPiece) + "\n" + kLong.mid(kPiece)},
                                         EditCase{"TwoEntersInAContinuation", 2 * kPiece + 1, false, kTwoEnters,
                                                  kLong.left(2 * kPiece + 1) + "\n\n" + kLong.mid(2 * kPiece + 1)},
                                         EditCase{"BackspaceAfterASoftBreak", 2 * kPiece, false, kBackspace,
                                                  kLong.left(2 * kPiece - 1) + kLong.mid(2 * kPiece)},
                                         EditCase{"DeleteBeforeASoftBreak", 2 * kPiece, true, kDelete,
                                                  kLong.left(2 * kPiece) + kLong.mid(2 * kPiece + 1)},
                                         EditCase{"TypingAfterASoftBreak", kPiece, false, kTypeX,
                                                  kLong.left(kPiece) + "x" + kLong.mid(kPiece)},
                                         EditCase{"BackspaceOverASelectionAcrossABreak", kPiece - 50, false,
                                                  [](CodeMemoTest& t) {
                                                      // This selection spans offsets kPiece - 50 to kPiece
                                                      // + 50, across the first soft break.
                                                      t.SelectText(kPiece - 50, 100);
                                                      kBackspace(t);
                                                  },
                                                  kLong.left(kPiece - 50) + kLong.mid(kPiece + 50)},
                                         EditCase{"TypingOverTwoBreaks", kPiece - 1, false,
                                                  [](CodeMemoTest& t) {
                                                      // The kPiece + 2 selected characters run from kPiece
                                                      // - 1 to 2*kPiece + 1 and cover both soft breaks.
                                                      // Typing replaces them with one "x".
                                                      t.SelectText(kPiece - 1, kPiece + 2);
                                                      kTypeX(t);
                                                  },
                                                  kLong.left(kPiece - 1) + "x" + kLong.mid(2 * kPiece + 1)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CodeMemoTest, ShiftEnterInAShortItemIsALineBreak)
{
    memo.SetText(QStringLiteral("ab"));
    PlaceAt(1);
    Press(Qt::Key_Return, "\r", Qt::ShiftModifier);
    // Shift+Return yields a plain "\n" in Text(), the same as Return.
    EXPECT_EQ(memo.Text(), QStringLiteral("a\nb"));
}

// The text kept for Find and Save follows every kind of edit: it always reads as the document.
TEST_F(CodeMemoTest, KeptTextFollowsEveryEdit)
{
    memo.SetText(QStringLiteral("first line\nsecond\u00A0line\n\nlast"));
    EXPECT_EQ(memo.Text(), platform::RawText(&memo));
    // The edits run in order on the same memo, each starting from what the previous one left. The
    // undo, undo and redo steps replay their work.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"typing",
         [&] {
             PlaceAt(3);
             Press(Qt::Key_X, "x");
         }},
        {"a line break",
         [&] {
             PlaceAt(5);
             Press(Qt::Key_Return, "\r");
         }},
        {"backspace over a break",
         [&] {
             PlaceAt(6);
             Press(Qt::Key_Backspace);
         }},
        {"typing over a selection across lines",
         [&] {
             SelectText(2, 15);
             Press(Qt::Key_Y, "y");
         }},
        {"a paste with breaks",
         [&] {
             // "\r\n" on the clipboard is expected to become a single line break.
             QApplication::clipboard()->setText("p\nq\r\nr");
             PlaceAt(1);
             memo.paste();
         }},
        {"typing at the end",
         [&] {
             PlaceAt(memo.Text().size());
             Press(Qt::Key_Z, "z");
         }},
        {"undo", [&] { memo.undo(); }},
        {"undo again", [&] { memo.undo(); }},
        {"redo", [&] { memo.redo(); }},
        {"a large paste",
         [&] {
             QApplication::clipboard()->setText(QString(10000, QLatin1Char('w')));
             PlaceAt(0);
             memo.paste();
         }},
        {"select all and type",
         [&] {
             memo.selectAll();
             Press(Qt::Key_A, "a");
         }},
    };
    for (const auto& [name, edit] : edits) {
        memo.Text(); // kept from here on
        edit();
        EXPECT_EQ(memo.Text(), platform::RawText(&memo)) << name;
    }
}

TEST_F(CodeMemoTest, BackspaceAndDeleteStepOverAnEmptiedPiece)
{
    memo.SetText(kLong);
    // Empty the second piece, then delete from either side of it.
    SelectText(kPiece, kPiece);
    Press(Qt::Key_Delete);
    const QString emptied = kLong.left(kPiece) + kLong.mid(2 * kPiece);
    ASSERT_TRUE(SameLong<QString>(memo.Text(), emptied));
    PlaceAt(memo.document()->findBlockByNumber(2).position());
    // Backspace at the start of the third block steps over the emptied block and deletes the last
    // character of the first piece.
    Press(Qt::Key_Backspace, "\b");
    EXPECT_TRUE(SameLong<QString>(memo.Text(), kLong.left(kPiece - 1) + kLong.mid(2 * kPiece)));
    PlaceAt(memo.document()->findBlockByNumber(1).position() - 1);
    // Delete at the end of the first block steps over it the other way and deletes the character
    // that was at 2*kPiece in kLong.
    Press(Qt::Key_Delete);
    EXPECT_TRUE(SameLong<QString>(memo.Text(), kLong.left(kPiece - 1) + kLong.mid(2 * kPiece + 1)));
    while (memo.document()->isUndoAvailable())
        memo.undo();
    EXPECT_TRUE(SameLong<QString>(memo.Text(), kLong));
}

TEST_F(CodeMemoTest, PasteIntoAContinuationKeepsEveryBreakItBrings)
{
    memo.SetText(kLong);
    PlaceAt(At(kPiece + 7));
    // The "\r\n" and both "\n" breaks are expected to become three plain newlines, inserted at
    // text offset kPiece + 7.
    QApplication::clipboard()->setText("p\nq\r\nr\n");
    memo.paste();
    const QString pasted = kLong.left(kPiece + 7) + "p\nq\nr\n" + kLong.mid(kPiece + 7);
    EXPECT_TRUE(SameLong<QString>(memo.Text(), pasted));
    ExpectUndoAndRedo(kLong, pasted);
}

TEST_F(CodeMemoTest, APastedLongLineIsCutToo)
{
    memo.SetText("ab");
    PlaceAt(1);
    const QString line = Line(6 * kPiece, 'A');
    // Each pasted line is 6*kPiece characters long, so each must be cut into pieces, giving many
    // blocks.
    QApplication::clipboard()->setText(line + "\n" + line);
    memo.paste();
    const QString pasted = "a" + line + "\n" + line + "b";
    EXPECT_TRUE(SameLong<QString>(memo.Text(), pasted));
    EXPECT_GE(memo.blockCount(), 12);
    ExpectUndoAndRedo("ab", pasted);
}

TEST_F(CodeMemoTest, CopyAndCutGiveTheJoinedText)
{
    const QString text = Line(2 * kPiece) + QChar(0xa0) + Line(3 * kPiece) + "\nend";
    memo.SetText(text);
    // The copy and SelectedText must both match the original characters, with no separator for
    // either soft break and with the U+00A0 left as it is.
    SelectText(kPiece - 3, 2 * kPiece + 10); // over two soft breaks and the no-break space
    memo.copy();
    EXPECT_TRUE(SameLong<QString>(QApplication::clipboard()->text(), text.mid(kPiece - 3, 2 * kPiece + 10)));
    EXPECT_TRUE(SameLong<QString>(memo.SelectedText(), text.mid(kPiece - 3, 2 * kPiece + 10)));

    // The line before the newline holds 5*kPiece + 1 characters, so the newline sits at 5*kPiece +
    // 1. Six characters from 5*kPiece - 2 take three letters, the newline, and the "en" of "end".
    SelectText(5 * kPiece - 2, 6); // over the real line break
    memo.cut();
    EXPECT_TRUE(SameLong<QString>(QApplication::clipboard()->text(), text.mid(5 * kPiece - 2, 6)));
    EXPECT_TRUE(SameLong<QString>(memo.Text(), text.left(5 * kPiece - 2) + text.mid(5 * kPiece + 4)));
    memo.undo();
    EXPECT_TRUE(SameLong<QString>(memo.Text(), text));
}

TEST_F(CodeMemoTest, ADropMakesHardBreaks)
{
    memo.SetText(kLong);
    const int target = At(kPiece); // the start of the second block, at the left of the second row
    QTextCursor cursor(memo.document());
    cursor.setPosition(target);
    // Enter, move and drop are sent in order to the viewport, as a real drag delivers them.
    const QPoint point = memo.cursorRect(cursor).center() + QPoint(1, 0);
    QMimeData data;
    data.setText("a\nb");
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo.viewport(), &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo.viewport(), &move);
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo.viewport(), &drop);
    // The dropped "a\nb" lands at text offset kPiece, its newline kept as a real break.
    const QString dropped = kLong.left(kPiece) + "a\nb" + kLong.mid(kPiece);
    EXPECT_TRUE(SameLong<QString>(memo.Text(), dropped));
    ExpectUndoAndRedo(kLong, dropped);
}

TEST_F(CodeMemoTest, AnInputMethodCommitWithABreakMakesAHardOne)
{
    memo.SetText(kLong);
    PlaceAt(At(2 * kPiece + 3));
    QInputMethodEvent commit;
    // A commit string carrying "\n" inserts a real line break, just as typing does.
    commit.setCommitString("u\nv");
    QApplication::sendEvent(&memo, &commit);
    const QString committed = kLong.left(2 * kPiece + 3) + "u\nv" + kLong.mid(2 * kPiece + 3);
    EXPECT_TRUE(SameLong<QString>(memo.Text(), committed));
    ExpectUndoAndRedo(kLong, committed);
}

TEST_F(CodeMemoTest, CursorForTextSelectsTheSameCharacters)
{
    // The "x\n" prefix moves kLong's soft breaks to offsets kPiece + 2, 2*kPiece + 2 and so on. So
    // {kPiece - 2, 8} crosses the first break, {kPiece + 2, 1} starts at it, {kPiece + 2, kPiece}
    // runs from one break to the next, and {3*kPiece + 2, 4} starts at the third.
    const QString text = "x\n" + kLong;
    memo.SetText(text);
    const struct {
        qsizetype start, length;
    } cases[] = {{0, 3}, {kPiece - 2, 8}, {kPiece + 2, 1}, {kPiece + 2, kPiece}, {3 * kPiece + 2, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        SelectText(c.start, c.length);
        EXPECT_TRUE(SameLong<QString>(memo.SelectedText(), text.mid(c.start, c.length)));
    }
}

} // namespace
