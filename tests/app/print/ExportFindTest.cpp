// Exporting the editor's text to a file and finding text in it.
#include "PrintFixture.h"

#include "FindDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <gtest/gtest.h>

using printtest::PrintFixture;
using testsupport::FileDialogScript;
using testsupport::MessageScript;

namespace {

// One export case: a name for the test label, the editor's text, and the exact bytes the exported
// file must hold.
struct ExportCase {
    const char* name;
    QString editorText;
    QByteArray file;
};

// gtest finds this overload through the argument's namespace and prints a case by its name instead
// of dumping its fields.
void PrintTo(const ExportCase& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace

// Runs the same export test once per ExportCase listed below.
class ExportBytes : public PrintFixture, public testing::WithParamInterface<ExportCase> {};

TEST_P(ExportBytes, TheEditorsTextExactlyReplacingAnyFileWithoutAsking)
{
    OpenItem("saved\r\n");
    frm->SourceFile->setPlainText(GetParam().editorText); // not saved
    // The existing file is longer than every expected result, so an exact match shows it was
    // replaced, not written over in place.
    dir.write("out.txt", "an older, longer file that is replaced\r\n");
    FileDialogScript files;
    files.answer(dir.file("out.txt"));
    frm->ApplicationEvents1Idle(); // enables Export while an item is open
    frm->ExportMenu->trigger();    // a question would fail on the strict message seam

    ASSERT_EQ(files.asked().size(), 1u);
    const platform::FileDialogRequest& asked = files.asked()[0];
    EXPECT_EQ(asked.kind, platform::FileDialogKind::Save);
    // The dialog title is the item's title after Export and two spaces.
    EXPECT_EQ(asked.title, "Export  Demo");
    EXPECT_EQ(asked.filter, "All Files (*.*)|*.*");
    // The save dialog is asked not to confirm overwriting.
    EXPECT_FALSE(asked.overwritePrompt);
    EXPECT_EQ(dir.read("out.txt"), GetParam().file);
    // Export does not save: the item file still holds the saved text, not the editor's.
    EXPECT_EQ(dir.read("coffers/Tools/Demo.cci"), "saved\r\n");
}

// The cases cover LF becoming CR LF, a tab kept as it is, a final break kept, empty text giving an
// empty file, and non-ASCII text written as the listed bytes. Each case's name labels its test.
INSTANTIATE_TEST_SUITE_P(Export, ExportBytes,
                         testing::Values(ExportCase{"NoFinalBreak", "a\n\tb", "a\r\n\tb"},
                                         ExportCase{"FinalBreak", "a\nb\n", "a\r\nb\r\n"}, ExportCase{"Empty", "", ""},
                                         ExportCase{"Unicode", QStringLiteral("caf\u00e9 \u20ac"),
                                                    "caf\xc3\xa9 \xe2\x82\xac"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An item file keeps the mark it had; an export holds the editor's text and nothing else.
TEST_F(PrintFixture, ExportOverAFileWithAByteOrderMarkWritesTheTextAlone)
{
    OpenItem("saved\r\n");
    frm->SourceFile->setPlainText(QStringLiteral("caf\u00e9\n"));
    dir.write("out.txt", "\xEF\xBB\xBFold text\r\n");
    FileDialogScript files;
    files.answer(dir.file("out.txt"));
    frm->ExportMenuClick();
    // None of the old file's leading bytes survive.
    EXPECT_EQ(dir.read("out.txt"), "caf\xc3\xa9\r\n");
}

TEST_F(PrintFixture, CancelledExportWritesNothing)
{
    OpenItem("text");
    // Records the index's stamp as well as the contents, so that rewriting the same bytes would
    // also fail the test.
    const testsupport::FileStamp index = testsupport::age(dir.file("Tools.cdb"));
    const auto before = dir.contents();
    FileDialogScript files;
    files.answer(std::nullopt);
    frm->ExportMenuClick();
    EXPECT_EQ(dir.contents(), before);
    EXPECT_EQ(testsupport::stampOf(dir.file("Tools.cdb")), index) << "the index is not written again";
    EXPECT_EQ(frm->csData->Count(), 1);
    // The coffer still holds its one entry, unchanged.
    EXPECT_EQ(Entries(), QStringList{"Demo~Ann~C~12/31/01~coffers\\Tools\\Demo.cci"});
}

TEST_F(PrintFixture, AFailedExportKeepsTheOldFileAndNamesItInTheExceptionBox)
{
    OpenItem("new text");
    dir.write("locked.txt", "old");
    dir.makeReadOnly("locked.txt");
    FileDialogScript files;
    // Two answers: a read-only file, and a path whose folders do not exist.
    files.answer(dir.file("locked.txt")).answer(dir.file("no/such/folder/out.txt"));
    MessageScript boxes;
    boxes.answer(platform::mbOK).answer(platform::mbOK);
    // Each run goes through RunAsEvent, and each failure shows an error box that is answered by
    // one queued OK.
    RunAsEvent(&TMainFrm::ExportMenuClick);
    RunAsEvent(&TMainFrm::ExportMenuClick);

    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.shown()[0].text.contains(dir.file("locked.txt"))) << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(boxes.shown()[1].text.contains(dir.file("no/such/folder/out.txt")));
    EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Error);
    EXPECT_EQ(dir.read("locked.txt"), "old");
    // The missing folders are not created.
    EXPECT_FALSE(dir.exists("no/such/folder"));
}

class Finding : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        // Three CR LF lines. In the editor each break counts as one character, so "second" starts
        // at 10 and "needle" at 28.
        OpenItem("ABC first\r\nsecond abc\r\nthird: needle\r\n");
        // Opens the find dialog that every test uses.
        frm->FindBtnClick();
    }
    // Types the text into the find dialog and presses its Find Next.
    void FindNext(const QString& what) const
    {
        frm->Find->FindEdit->setText(what);
        frm->Find->FindNextBtn->click();
    }
    QString Selected() const { return frm->SourceFile->textCursor().selectedText(); }
    // Selection positions count in the editor's own characters.
    int SelStart() const { return frm->SourceFile->textCursor().selectionStart(); }
};

TEST_F(Finding, TheDialogIsModelessAndKeepsItsText)
{
    EXPECT_TRUE(frm->Find->isVisible());
    EXPECT_FALSE(frm->Find->isModal());
    EXPECT_EQ(frm->Find->objectName(), "Find");
    EXPECT_EQ(frm->Find->windowTitle(), "Find");
    // Find Next stays disabled while the search field is empty.
    EXPECT_FALSE(frm->Find->FindNextBtn->isEnabled()); // nothing to find yet
    frm->Find->FindEdit->setText("abc");
    frm->Find->CancelBtn->click();
    EXPECT_FALSE(frm->Find->isVisible());
    frm->FindMenu->trigger();
    EXPECT_TRUE(frm->Find->isVisible());
    // Reopening from the menu shows the same dialog, with the text typed before Cancel.
    EXPECT_EQ(frm->Find->FindText(), "abc");
}

TEST_F(Finding, SelectsTheFirstExactOccurrenceEveryTime)
{
    // CR LF counts two characters in the joined text; the editor's selection covers the same characters.
    const struct {
        const char* what;
        int start;
    } cases[] = {{"abc", 17}, {"ABC", 0}, {"needle", 28}, {"d: n", 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FindNext(c.what);
        EXPECT_EQ(Selected(), c.what);
        EXPECT_EQ(SelStart(), c.start);
        // After a find, the focus moves to the editor.
        EXPECT_EQ(frm->focusWidget(), frm->SourceFile);
        // Again: from the start, not from the caret.
        FindNext(c.what);
        EXPECT_EQ(SelStart(), c.start);
    }
}

TEST_F(Finding, NotFoundChangesNothingAndSaysNothing)
{
    FindNext("abc");
    // "Abc" differs in case, "nothing" is absent, and "first\nsecond" has a bare LF where the text
    // has CR LF, so none match and the previous selection stays.
    for (const char* what : {"Abc", "nothing", "first\nsecond"}) {
        FindNext(what);
        EXPECT_EQ(Selected(), "abc") << what;
        EXPECT_EQ(SelStart(), 17);
    }
    frm->SourceFile->clear();
    FindNext("abc");
    // In an empty editor nothing is selected.
    EXPECT_EQ(Selected(), "");
}

TEST_F(Finding, TheEditorPageComesToTheFront)
{
    frm->PageControl1->setCurrentWidget(frm->TabSheet1);
    FindNext("second");
    EXPECT_EQ(frm->PageControl1->currentWidget(), frm->TabSheet2);
    // "second" starts after the nine characters of the first line and its one break.
    EXPECT_EQ(SelStart(), 10);
}

TEST_F(Finding, FindsInTheUnsavedTextAcrossALineBreak)
{
    frm->SourceFile->setPlainText("one\ntwo");
    // The CR LF in the search matches the editor's single break, so the selection runs from 0 to
    // 6: "one", the break and "tw".
    FindNext("one\r\ntw");
    EXPECT_EQ(SelStart(), 0);
    EXPECT_EQ(frm->SourceFile->textCursor().selectionEnd(), 6);
}

TEST_F(Finding, AnEditIsSeenByTheNextFind)
{
    FindNext("abc");
    EXPECT_EQ(SelStart(), 17);
    QTextCursor cursor(frm->SourceFile->document());
    // Inserting "abc " at the start puts an exact match at 0, ahead of the one at 17, and the next
    // find picks it up.
    cursor.insertText("abc ");
    FindNext("abc");
    EXPECT_EQ(SelStart(), 0);
}
