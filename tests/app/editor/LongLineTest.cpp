// An item of very long lines: the editor holds such a line as several blocks, and Save, Export,
// Find and the keys see the line as it is.
#include "EditorFixture.h"

#include "CodeMemo.h"
#include "SameLong.h"
#include "FindDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using editortest::EditorFixture;
using platform::TCodeMemo;
using testsupport::FileDialogScript;
using testsupport::SameLong;

namespace {

// Length of one piece that the editor splits a long line into; every position below is built from
// it.
constexpr qsizetype kPiece = TCodeMemo::kPieceLength;

// Letters cycle through 23 values, so neighbouring positions differ and a dropped, doubled or
// moved character changes the bytes.
QByteArray Line(qsizetype length)
{
    QByteArray line(length, ' ');
    for (qsizetype i = 0; i < length; ++i)
        line[i] = char('a' + i % 23);
    return line;
}

// Six pieces long, so the editor holds it in more than five blocks.
const QByteArray kLong = Line(6 * kPiece);

struct FileCase {
    const char* name;
    QByteArray bytes;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

class LongLine : public EditorFixture {
protected:
    // Writes Alpha's file, starts, and opens entry 0, stopping the test if the item did not load.
    void OpenWith(const QByteArray& bytes)
    {
        dir.write("coffers/Tools/Alpha.cci", bytes);
        Start();
        Open(0);
        ASSERT_EQ(frm->FileLabel->text(), "coffers\\Tools\\Alpha.cci");
    }
    // The position is counted in the item's text, not in the editor's blocks, which hold extra
    // separators at piece breaks.
    void PlaceAt(qsizetype textPos) const
    {
        frm->SourceFile->setTextCursor(frm->SourceFile->CursorForText(textPos, 0));
    }
    // Saves through the menu handler and returns the bytes on disk.
    QByteArray Saved() const
    {
        frm->SaveMenuClick();
        return dir.read("coffers/Tools/Alpha.cci");
    }
};

class LongLineFile : public LongLine, public testing::WithParamInterface<FileCase> {};

TEST_P(LongLineFile, SavesAndExportsTheBytesItWasOpenedWith)
{
    OpenWith(GetParam().bytes);
    EXPECT_GT(frm->SourceFile->blockCount(), 5); // the line is held in pieces
    EXPECT_TRUE(SameLong<QByteArray>(Saved(), GetParam().bytes));
    FileDialogScript files;
    files.answer(dir.file("out.txt"));
    frm->ExportMenuClick();
    EXPECT_TRUE(SameLong<QByteArray>(dir.read("out.txt"), GetParam().bytes));
}

// The last two cases put a four-byte character or a no-break space right at the first cut, because
// Line(kPiece - 1) leaves one position before it.
INSTANTIATE_TEST_SUITE_P(Editor, LongLineFile,
                         testing::Values(FileCase{"NoFinalBreak", kLong}, FileCase{"FinalBreak", kLong + "\r\n"},
                                         FileCase{"AmongShortLines", "int a;\r\n\r\n" + kLong + "\r\n\tend;\r\n"},
                                         FileCase{"SurrogatePairAtTheCut",
                                                  Line(kPiece - 1) + "\xF0\x9F\x98\x80" + kLong},
                                         FileCase{"NoBreakSpaceAtTheCut", Line(kPiece - 1) + "\xC2\xA0" + kLong}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LongLine, EnterInsideAPieceSavesExactlyOneNewLineBreak)
{
    OpenWith(kLong);
    PlaceAt(3 * kPiece + 10);
    PressKey(frm->SourceFile, Qt::Key_Return);
    // Return inside the fourth piece adds exactly one \r\n at that point, with no extra break
    // where the pieces join.
    EXPECT_TRUE(SameLong<QByteArray>(Saved(), kLong.left(3 * kPiece + 10) + "\r\n" + kLong.mid(3 * kPiece + 10)));
}

TEST_F(LongLine, BackspaceAcrossAPieceThenUndoSavesTheOriginal)
{
    OpenWith(kLong + "\r\n");
    PlaceAt(2 * kPiece); // at the start of the third piece
    PressKey(frm->SourceFile, Qt::Key_Backspace);
    // Backspace at the start of a piece deletes the last character of the piece before it.
    EXPECT_TRUE(SameLong<QByteArray>(Saved(), kLong.left(2 * kPiece - 1) + kLong.mid(2 * kPiece) + "\r\n"));
    frm->UndoBtnClick();
    EXPECT_TRUE(SameLong<QByteArray>(Saved(), kLong + "\r\n"));
}

TEST_F(LongLine, FindSelectsAMatchAcrossAPieceBreak)
{
    QByteArray text = kLong;
    text.replace(kPiece - 2, 6, "NEEDLE");     // over the first break
    text.replace(4 * kPiece + 100, 4, "PINS"); // four pieces in
    text.replace(5 * kPiece - 1, 2, "\r\n");   // a line break of the file, just before a cut
    text.insert(5 * kPiece + 1, "TAIL");
    OpenWith(text);
    frm->FindBtnClick();
    // Expected bounds count the editor's block separators, one per piece break. PINS at file
    // offset 4*kPiece+100 starts at 4*kPiece+104, and NEEDLE, which spans the first break, ends at
    // kPiece+5. The file's \r\n just before the fifth cut is the only break there, so \r\nTAIL
    // spans five positions from 5*kPiece+3.
    const struct {
        const char* what;
        int start, end; // in the editor's document
    } cases[] = {{"NEEDLE", int(kPiece - 2), int(kPiece + 5)},
                 {"PINS", int(4 * kPiece + 104), int(4 * kPiece + 108)},
                 {"\r\nTAIL", int(5 * kPiece - 1 + 4), int(5 * kPiece + 4 + 4)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frm->Find->FindEdit->setText(c.what);
        frm->Find->FindNextBtn->click();
        // The selected text is the file's text with \r dropped; the piece break inside NEEDLE does
        // not appear in it.
        EXPECT_EQ(frm->SourceFile->SelectedText(), QString(c.what).remove('\r'));
        EXPECT_EQ(frm->SourceFile->textCursor().selectionStart(), c.start);
        EXPECT_EQ(frm->SourceFile->textCursor().selectionEnd(), c.end);
    }
    frm->Find->close();
}

} // namespace
