/*
 * Tests how Enter or a double-click loads an entry's item into the editor pane, and how Save
 * writes the pane back to the item's file and the typed language to the entry. Opening fills the
 * labels, language box, date and editor, brings TabSheet2 to the front and sets OpenItemIndex, the
 * row Save later updates. Save leaves the index file alone; Close writes it, though removing an
 * entry rewrites it at once. Failure cases script message boxes with MessageScript and check the
 * text shown, which entries go and that the files on disk keep their old bytes.
 */
#include "EditorFixture.h"

#include "AtomicFile.h"

#include <QClipboard>
#include <QLocale>
#include <QTextCursor>
#include <cstring>
#include <gtest/gtest.h>

using editortest::EditorFixture;
using editortest::kToolsIndex;
using testsupport::MessageScript;

namespace {
// Paths as FileLabel shows them, with backslashes kept.
const QString kAlphaPath = QStringLiteral("coffers\\Tools\\Alpha.cci");
const QString kBetaPath = QStringLiteral("coffers\\Tools\\Beta.cci");
} // namespace

using Opening = EditorFixture;

TEST_F(Opening, EnterFillsTheEditorPaneAndWritesNothing)
{
    // Gamma's language is changed to one missing from the box's list.
    dir.write("Tools.cdb", QByteArray(kToolsIndex).replace("~Cobol~", "~Brainfuck~"));
    Start();
    Open(2);
    EXPECT_EQ(frm->FileLabel->text(), "coffers\\Tools\\Gamma.cci");
    EXPECT_EQ(frm->SourceFile->toPlainText(), "DISPLAY 'G'.");
    // The title label carries a leading space; the window title shows the title in brackets.
    EXPECT_EQ(frm->TitleLabel->text(), " Gamma");
    EXPECT_EQ(frm->windowTitle(), "Snippary [Gamma]");
    EXPECT_EQ(frm->AuthorLabel->text(), "Gil");
    // A language missing from the list is shown as stored.
    EXPECT_EQ(frm->CodeLang->currentText(), "Brainfuck");
    EXPECT_EQ(frm->Dated->text(), "7/4/99");
    EXPECT_EQ(frm->PageControl1->currentWidget(), frm->TabSheet2);
    EXPECT_EQ(OpenItemIndex, 2);
    // Opening wrote nothing: the index still holds the changed language.
    EXPECT_EQ(dir.read("Tools.cdb"), QByteArray(kToolsIndex).replace("~Cobol~", "~Brainfuck~"));

    // A listed language selects its entry of the box.
    DoubleClick(1);
    EXPECT_EQ(frm->FileLabel->text(), kBetaPath);
    // Pascal is index 1 because WriteData listed the languages as C and then Pascal.
    EXPECT_EQ(frm->CodeLang->currentIndex(), 1);
    EXPECT_EQ(frm->CodeLang->currentText(), "Pascal");
    EXPECT_EQ(frm->SourceFile->toPlainText(), "begin\nend.\n");
    EXPECT_EQ(OpenItemIndex, 1);
}

// Stored dates are read as month/day/year. A valid one is shown in the default locale's short
// format: 01/02/02 becomes 1/2/02, and a four-digit year is shortened. A day first, an ISO date,
// month 13 or a word shows as unknown.
TEST_F(Opening, DatesAreShownInTheLocalesShortFormatOrUnknown)
{
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {"12/31/01", "12/31/01"}, {"01/02/02", "1/2/02"},    {"12/31/2001", "12/31/01"}, {"2/29/04", "2/29/04"},
        {"31/12/01", "unknown"},  {"2001-12-31", "unknown"}, {"13/1/01", "unknown"},     {"yesterday", "unknown"},
    };
    QByteArray index;
    for (const auto& [stored, shown] : cases)
        index += "Alpha~Ann~C~" + stored + "~coffers\\Tools\\Alpha.cci\r\n";
    dir.write("Tools.cdb", index);
    Start();
    for (int row = 0; row < int(cases.size()); ++row) {
        Open(row);
        EXPECT_EQ(frm->Dated->text(), cases[size_t(row)].second) << cases[size_t(row)].first.constData();
    }
    EXPECT_EQ(dir.read("Tools.cdb"), index);
}

// In a UK locale, 31/12/01 is read with the day first and shown as 31/12/2001, while 12/31/01 has
// no month 31 and shows unknown.
TEST_F(Opening, TwoDigitYearsLandNearTodayInALocaleOfFourDigitYears)
{
    dir.write("Tools.cdb", "A~a~C~31/12/01~coffers\\Tools\\Alpha.cci\r\nB~b~C~12/31/01~coffers\\Tools\\Alpha.cci\r\n");
    // The old default is kept and restored before any check, so later tests see it again.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    Start();
    Open(0);
    const QString first = frm->Dated->text();
    Open(1);
    const QString second = frm->Dated->text();
    QLocale::setDefault(before);
    EXPECT_EQ(first, "31/12/2001");
    EXPECT_EQ(second, "unknown");
}

// In rearrange mode both Enter and a double-click are refused. With no selection, even direct
// calls to the handlers open nothing.
TEST_F(Opening, RefusedInRearrangeModeAndWithoutSelection)
{
    Start();
    RearrangeMode = true;
    Open(0);
    DoubleClick(0);
    EXPECT_EQ(frm->FileLabel->text(), "");
    EXPECT_EQ(frm->PageControl1->currentWidget(), frm->TabSheet1);
    RearrangeMode = false;
    Select(-1);
    frm->ListView1DblClick();
    frm->ListView1KeyDown(platform::VK_RETURN);
    EXPECT_EQ(frm->FileLabel->text(), "");
}

TEST_F(Opening, ReopeningTheOpenItemDropsUnsavedEdits)
{
    Start();
    Open(0);
    frm->SourceFile->setPlainText("edited");
    // Opening the open item again reloads it from disk and drops the edit; the file was never
    // written.
    Open(0);
    EXPECT_EQ(frm->SourceFile->toPlainText(), "int a;\nint b;");
    EXPECT_EQ(dir.read("coffers/Tools/Alpha.cci"), "int a;\r\nint b;");
}

// A missing item file brings one error box, after which its entry is removed and the index
// rewritten at once; the pane keeps the item that was open.
TEST_F(Opening, AMissingFileRemovesTheEntryWithoutAQuestion)
{
    QFile::remove(dir.file("coffers/Tools/Beta.cci"));
    Start();
    Open(0);
    frm->SourceFile->setPlainText("Alpha, edited");
    MessageScript messages;
    messages.answer(platform::mbOK);
    Open(1);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text, "Cannot load coffer item Beta.\nCoffer Data Structure may be damaged or invalid, "
                                    "or source file does not exist.\nThis item will be removed from the coffer.");
    EXPECT_EQ(messages.last().caption, "Cannot Load File");
    EXPECT_EQ(messages.last().icon, platform::MsgIcon::Error);
    EXPECT_EQ(messages.last().buttons, platform::mbOK);
    EXPECT_EQ(Entries(), (QStringList{"Alpha~Ann~C~12/31/01~coffers\\Tools\\Alpha.cci",
                                      "Gamma~Gil~Cobol~7/4/99~coffers\\Tools\\Gamma.cci"}));
    EXPECT_EQ(dir.read("Tools.cdb"), "Alpha~Ann~C~12/31/01~coffers\\Tools\\Alpha.cci\r\n"
                                     "Gamma~Gil~Cobol~7/4/99~coffers\\Tools\\Gamma.cci\r\n");
    // The pane still shows Alpha, and Save writes Alpha's text to Alpha's file only.
    EXPECT_EQ(frm->FileLabel->text(), kAlphaPath);
    EXPECT_EQ(frm->TitleLabel->text(), " Alpha");
    EXPECT_EQ(frm->windowTitle(), "Snippary [Alpha]");
    // Alpha stays at row 0 because the removed Beta came after it.
    EXPECT_EQ(OpenItemIndex, 0);
    frm->SaveBtn->trigger();
    // Save writes only Alpha and does not recreate Beta's file.
    EXPECT_FALSE(dir.exists("coffers/Tools/Beta.cci"));
    EXPECT_EQ(dir.read("coffers/Tools/Alpha.cci"), "Alpha, edited");
}

// An item file that is a FIFO fails to load and returns at once, handled like a missing file: one
// box, the entry removed, nothing open.
TEST_F(Opening, AnItemFileThatIsAPipeFailsAtOnce)
{
    QFile::remove(dir.file("coffers/Tools/Beta.cci"));
    const testsupport::PipeRelease release(dir.mkfifo("coffers/Tools/Beta.cci"));
    Start();
    MessageScript messages;
    messages.answer(platform::mbOK);
    Open(1);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().caption, "Cannot Load File");
    EXPECT_EQ(Entries().size(), 2);
    EXPECT_TRUE(frm->FileLabel->text().isEmpty());
}

// When the first open fails, FileLabel stays empty, so Save has no file to write; the entry is
// removed, leaving two.
TEST_F(Opening, AFailedFirstOpenLeavesNothingToSave)
{
    QFile::remove(dir.file("coffers/Tools/Alpha.cci"));
    Start();
    MessageScript messages;
    messages.answer(platform::mbOK);
    DoubleClick(0);
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(frm->FileLabel->text(), "");
    frm->SaveMenu->trigger();
    EXPECT_FALSE(dir.exists("coffers/Tools/Alpha.cci"));
    EXPECT_EQ(frm->ListView1->topLevelItemCount(), 2);
}

// Delete with no selection asks nothing. With a selection, the first answer, No, keeps all three
// entries; the second, Yes, removes Beta and rewrites the index.
TEST_F(Opening, DeleteKeyAsksThenDeletes)
{
    Start();
    MessageScript messages;
    Select(-1);
    PressKey(frm->ListView1, Qt::Key_Delete);
    EXPECT_EQ(messages.count(), 0);

    // Answers are used in order, one per box.
    messages.answer(platform::mbNo).answer(platform::mbYes);
    Select(1);
    PressKey(frm->ListView1, Qt::Key_Delete);
    EXPECT_EQ(frm->ListView1->topLevelItemCount(), 3);
    EXPECT_EQ(dir.read("Tools.cdb"), kToolsIndex);
    Select(1);
    PressKey(frm->ListView1, Qt::Key_Delete);
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.last().caption, "Really Delete");
    EXPECT_EQ(dir.read("Tools.cdb"), "Alpha~Ann~C~12/31/01~coffers\\Tools\\Alpha.cci\r\n"
                                     "Gamma~Gil~Cobol~7/4/99~coffers\\Tools\\Gamma.cci\r\n");
}

using Saving = EditorFixture;

// Save writes the text as UTF-8 with each \n as \r\n; empty text gives an empty file, and the
// index is not touched.
TEST_F(Saving, WritesTheEditorsTextExactly)
{
    const std::vector<std::pair<QString, QByteArray>> cases = {
        {"one\ntwo", "one\r\ntwo"},
        {"one\ntwo\n", "one\r\ntwo\r\n"},
        {"\n\nx\n\n", "\r\n\r\nx\r\n\r\n"},
        {"", ""},
        {"\tcaf\u00e9\u00a0=\u00a01;", "\tcaf\xc3\xa9\xc2\xa0=\xc2\xa0"
                                       "1;"},
    };
    Start();
    Open(0);
    for (const auto& [text, bytes] : cases) {
        frm->SourceFile->setPlainText(text);
        frm->SaveBtn->trigger();
        EXPECT_EQ(dir.read("coffers/Tools/Alpha.cci"), bytes) << text.toStdString();
    }
    EXPECT_EQ(dir.read("Tools.cdb"), kToolsIndex);
}

// Open and Save with no edit: the file's mark and every character come back; only a line in
// Windows-1252 is rewritten, as the same characters in UTF-8.
TEST_F(Saving, AnUneditedItemKeepsItsMarkAndCharacters)
{
    // The first two cases keep a byte-order mark, and a second mark as part of the text. In the
    // third, the second line's bytes are read as Windows-1252 and written back in UTF-8.
    const std::vector<std::pair<QByteArray, QByteArray>> cases = {
        {"\xEF\xBB\xBF"
         "caf\xc3\xa9\r\nx",
         "\xEF\xBB\xBF"
         "caf\xc3\xa9\r\nx"},
        {"\xEF\xBB\xBF\xEF\xBB\xBFx\r\n", "\xEF\xBB\xBF\xEF\xBB\xBFx\r\n"},
        {"caf\xc3\xa9\r\ncaf\xe9 \x80\r\n", "caf\xc3\xa9\r\ncaf\xc3\xa9 \xe2\x82\xac\r\n"},
    };
    Start();
    for (const auto& [before, after] : cases) {
        dir.write("coffers/Tools/Alpha.cci", before);
        // A second round shows the rewritten file stays the same when opened and saved again.
        for (int round = 0; round < 2; ++round) {
            Open(0);
            frm->SaveBtn->trigger();
            EXPECT_EQ(dir.read("coffers/Tools/Alpha.cci"), after) << before.toHex().constData();
        }
    }
}

// A NUL byte is a character of the item: open and Save give the file back byte for byte, and an
// edit after it keeps what follows it.
TEST_F(Saving, AnItemWithNulBytesComesBackWhole)
{
    // The length is given so the NUL bytes stay in the array rather than ending it.
    const QByteArray item("head\0tail\r\n\0\0x", 15);
    dir.write("coffers/Tools/Alpha.cci", item);
    Start();
    Open(0);
    frm->SaveBtn->trigger();
    EXPECT_EQ(dir.read("coffers/Tools/Alpha.cci"), item);
    // Inserting at the document end, after the NULs, shows that nothing after them was cut off.
    QTextCursor end(frm->SourceFile->document());
    end.movePosition(QTextCursor::End);
    end.insertText("y");
    frm->SaveBtn->trigger();
    EXPECT_EQ(dir.read("coffers/Tools/Alpha.cci"), item + "y");
}

namespace {
// Fault hook that fails only the flush step, with EIO.
int FailFlush(platform::AtomicFile::Step step)
{
    return step == platform::AtomicFile::Step::Flush ? EIO : 0;
}
} // namespace

// A disk that fails the flush fails Save and the close with the reason, and keeps the old files.
TEST_F(Saving, AFlushTheDiskFailsIsShownAndKeepsTheFiles)
{
    Start();
    Open(1);
    // A saved language change gives Close an index change to write, so Close also reaches the
    // failing flush.
    frm->CodeLang->setEditText("Ada");
    frm->SaveMenu->trigger();
    frm->SourceFile->setPlainText("new");
    platform::AtomicFile::SetFaultHook(FailFlush);
    MessageScript boxes;
    boxes.answer(platform::mbOK).answer(platform::mbOK);
    frm->SaveMenu->trigger();
    // Close returns false when its write fails.
    const bool closed = Close();
    // The hook is removed before any check, so a failed assertion cannot leave it in place for
    // later tests.
    platform::AtomicFile::SetFaultHook(nullptr);
    ASSERT_EQ(boxes.count(), 2);
    // One box per failed write, in order: the item file from Save, then the index from Close; each
    // names its file and the system's text for EIO.
    for (const auto& [box, file] :
         {std::pair{boxes.shown()[0], "Beta.cci"}, std::pair{boxes.shown()[1], "Tools.cdb"}}) {
        EXPECT_EQ(box.icon, platform::MsgIcon::Error);
        EXPECT_TRUE(box.text.contains(file)) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(strerror(EIO))) << box.text.toStdString();
    }
    EXPECT_FALSE(closed);
    EXPECT_EQ(dir.read("coffers/Tools/Beta.cci"), "begin\r\nend.\r\n");
    EXPECT_EQ(dir.read("Tools.cdb"), kToolsIndex);
    // The failed close did not write the settings file either.
    EXPECT_FALSE(dir.exists("snippary.ini"));
}

TEST_F(Saving, TypedLanguageReachesTheEntryAndTheIndexAtTheNextIndexSave)
{
    Start();
    Open(1);
    frm->CodeLang->setEditText("Brainfuck");
    frm->SaveMenu->trigger();
    // Save puts the typed language into the list entry at once; the index file gets it only at
    // Close.
    EXPECT_EQ(Entries().at(1), "Beta~Bob~Brainfuck~1/2/02~coffers\\Tools\\Beta.cci");
    EXPECT_EQ(dir.read("Tools.cdb"), kToolsIndex);
    ASSERT_TRUE(Close());
    EXPECT_EQ(dir.read("Tools.cdb"), QByteArray(kToolsIndex).replace("~Pascal~", "~Brainfuck~"));
}

// A hand-made index may hold a language longer than the box's edit takes (32,767 characters):
// the box shows its start, and a Save that leaves it alone keeps the whole field.
TEST_F(Saving, ALongLanguageIsShownByItsStartAndKeptWhole)
{
    // 40,000 characters, longer than the 32,767 that the box's edit takes.
    const QByteArray language(40'000, 'L');
    const QByteArray index = QByteArray(kToolsIndex).replace("~Pascal~", "~" + language + "~");
    dir.write("Tools.cdb", index);
    Start();
    Open(1);
    EXPECT_TRUE(frm->CodeLang->currentText().startsWith("LLLL"));
    EXPECT_LT(frm->CodeLang->currentText().size(), 2000);
    frm->SourceFile->setPlainText("changed");
    frm->SaveMenu->trigger();
    EXPECT_EQ(dir.read("coffers/Tools/Beta.cci"), "changed");
    // The language text in the box was left alone, so the entry keeps the whole field.
    EXPECT_EQ(Entries().at(1), "Beta~Bob~" + language + "~1/2/02~coffers\\Tools\\Beta.cci");
    ASSERT_TRUE(Close());
    EXPECT_EQ(dir.read("Tools.cdb"), index);
}

TEST_F(Saving, LanguageIsLostWhenTheCofferIsReloadedFirst)
{
    Start();
    Open(1);
    frm->CodeLang->setEditText("Brainfuck");
    frm->SaveMenu->trigger();
    // A coffer switch and back reloads the list from the index file.
    frm->ChangeCoffer->setCurrentIndex(1);
    // After each switch the coffer is loaded explicitly from its index file; this discards the
    // unsaved language in Beta's entry.
    frm->LoadCofferData(frm->CofferIndexPath());
    frm->ChangeCoffer->setCurrentIndex(0);
    frm->LoadCofferData(frm->CofferIndexPath());
    EXPECT_EQ(Entries().at(1), "Beta~Bob~Pascal~1/2/02~coffers\\Tools\\Beta.cci");
}

TEST_F(Saving, LanguageGoesOnlyToTheOpenItemsEntry)
{
    Start();
    Open(1);
    frm->CodeLang->setEditText("Ada");
    // Alpha deleted: the remembered position 1 now names Gamma, Beta moved to 0.
    frm->ListView1->topLevelItem(0)->Delete();
    // Save uses the remembered position 1, now Gamma, yet the language goes to Beta, the open
    // item's entry, now at row 0.
    frm->SaveMenu->trigger();
    EXPECT_EQ(Entries(), (QStringList{"Beta~Bob~Ada~1/2/02~coffers\\Tools\\Beta.cci",
                                      "Gamma~Gil~Cobol~7/4/99~coffers\\Tools\\Gamma.cci"}));
    // Entry gone, position past the end: the file is written, no entry changes.
    frm->ListView1->topLevelItem(0)->Delete();
    frm->SourceFile->setPlainText("x");
    frm->SaveMenu->trigger();
    EXPECT_EQ(Entries(), (QStringList{"Gamma~Gil~Cobol~7/4/99~coffers\\Tools\\Gamma.cci"}));
    EXPECT_EQ(dir.read("coffers/Tools/Beta.cci"), "x");
}

TEST_F(Saving, ALanguageTheIndexCannotCarryIsRefusedAndAnEmptyOneShiftsNothing)
{
    Start();
    Open(1);
    // A ~ would split an index line into fields and a newline would split the line; each gives an
    // Invalid Field box, and neither the file nor the entry changes.
    for (const QString language : {"C~x", "C\nx"}) {
        frm->CodeLang->setEditText(language);
        frm->SourceFile->setPlainText("changed");
        testsupport::MessageScript messages;
        messages.answer(platform::mbOK);
        frm->SaveMenu->trigger();
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().caption, "Invalid Field");
        EXPECT_EQ(dir.read("coffers/Tools/Beta.cci"), "begin\r\nend.\r\n");
        EXPECT_EQ(Entries().at(1), "Beta~Bob~Pascal~1/2/02~coffers\\Tools\\Beta.cci");
    }
    // An empty language lets Save write the file but leaves the entry's language alone, so the
    // index stays as it was.
    frm->CodeLang->setEditText("");
    frm->SaveMenu->trigger();
    EXPECT_EQ(dir.read("coffers/Tools/Beta.cci"), "changed");
    ASSERT_TRUE(Close());
    EXPECT_EQ(dir.read("Tools.cdb"), kToolsIndex);
}

TEST_F(Saving, AFailedWriteLeavesTheLanguageAsItWas)
{
    Start();
    Open(0);
    dir.makeReadOnly("coffers/Tools/Alpha.cci");
    frm->CodeLang->setEditText("Ada");
    frm->SourceFile->setPlainText("new");
    // Called directly, the handler lets the write failure escape as an exception, and the entry
    // keeps its old language because the file write failed first.
    EXPECT_THROW(frm->SaveMenuClick(), std::exception);
    EXPECT_EQ(Entries().at(0), "Alpha~Ann~C~12/31/01~coffers\\Tools\\Alpha.cci");
    EXPECT_EQ(dir.read("coffers/Tools/Alpha.cci"), "int a;\r\nint b;");
}

// From the menu the failure is shown and goes no further than the command.
TEST_F(Saving, AFailedSaveFromTheMenuShowsTheReason)
{
    Start();
    Open(0);
    dir.makeReadOnly("coffers/Tools/Alpha.cci");
    frm->SourceFile->setPlainText("new");
    MessageScript boxes;
    boxes.answer(platform::mbOK);
    // Triggered through the action, the same failure becomes one error box that names the file.
    frm->SaveMenu->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().icon, platform::MsgIcon::Error);
    EXPECT_TRUE(boxes.last().text.contains("Alpha.cci")) << boxes.last().text.toStdString();
    EXPECT_EQ(dir.read("coffers/Tools/Alpha.cci"), "int a;\r\nint b;");
}

TEST_F(Saving, ClipboardAndUndoActOnTheEditor)
{
    Start();
    Open(0);
    frm->SourceFile->setPlainText("hello world");
    QTextCursor cursor = frm->SourceFile->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    frm->SourceFile->setTextCursor(cursor);
    frm->CutBtn->trigger();
    // Cut copies the selection to the clipboard and removes it; Undo puts it back.
    EXPECT_EQ(QApplication::clipboard()->text(), "hello");
    EXPECT_EQ(frm->SourceFile->toPlainText(), " world");
    frm->UndoMenu->trigger();
    EXPECT_EQ(frm->SourceFile->toPlainText(), "hello world");

    cursor = frm->SourceFile->textCursor();
    cursor.setPosition(6);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    frm->SourceFile->setTextCursor(cursor);
    frm->CopyMenu->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "world");
    // The cursor is a copy, so the new selection takes effect only when it is set on the editor
    // again.
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    frm->SourceFile->setTextCursor(cursor);
    frm->PasteBtn->trigger();
    EXPECT_EQ(frm->SourceFile->toPlainText(), "world world");
    // Undo reverts the paste that replaced hello with world.
    frm->UndoBtn->trigger();
    EXPECT_EQ(frm->SourceFile->toPlainText(), "hello world");
    frm->SourceFile->selectAll();
    frm->CutMenu->trigger();
    EXPECT_EQ(frm->SourceFile->toPlainText(), "");
    frm->PasteMenu->trigger();
    // Paste inserts the hello world that the select-all Cut put on the clipboard.
    EXPECT_EQ(frm->SourceFile->toPlainText(), "hello world");
}
