// The add dialog and the typed add: the coffer checks, the dialog's fields, Add Code's checks and
// what a successful add writes.
#include "AddFixture.h"
#include "CofferData.h"

#include "Exceptions.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLocale>

using namespace testsupport;
using platform::MsgIcon;

namespace {

// Adds to the coffer fixture a way to run the New command with the add dialog scripted, since the
// dialog is shown modally and only the ModalScript callback can reach it while it is open.
class AddDlgTest : public AddFixture {
protected:
    // Runs NewBtnClick with `drive` answering the dialog; returns its result.
    int RunAdd(const std::function<void(TAddDlg*)>& drive)
    {
        // Stays -1 if no modal dialog runs, so a coffer check that stops the command before the
        // dialog shows up here as well as in the count below.
        int result = -1;
        ModalScript modal;
        modal.then([&](QDialog* form) {
            TAddDlg* dlg = AsAddDlg(form);
            // AsAddDlg has already failed the test when the form is some other dialog; drive is
            // then skipped rather than handed a null pointer.
            if (dlg)
                drive(dlg);
            // Read after drive, so it is Accepted only when drive's add went through.
            result = form->result();
            return result;
        });
        frm->NewBtnClick();
        EXPECT_EQ(modal.count(), 1);
        return result;
    }
};

// A fresh dialog: the languages come from codelangs.lst in file order with none chosen, the date
// is today's in the short locale form, and FileName is a disabled, read-only echo of Name plus
// ".cci", even when Name is empty.
TEST_F(AddDlgTest, FreshDialogHasItsFieldsAndCancelAddsNothing)
{
    WriteCoffer();
    Start();
    int result = RunAdd([&](TAddDlg* dlg) {
        EXPECT_EQ(AddDlg, dlg);
        EXPECT_EQ(dlg->parent(), frm.get());
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Add New Coffer Item"));
        // Without a close button or system menu, the dialog can be left only through its own
        // buttons.
        EXPECT_FALSE(dlg->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(dlg->windowFlags() & Qt::WindowSystemMenuHint);
        EXPECT_EQ(dlg->size(), QSize(446, 322));
        EXPECT_EQ(dlg->Name->maxLength(), 50);
        EXPECT_EQ(dlg->FDate->text(), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
        EXPECT_EQ(dlg->Language->count(), 2);
        EXPECT_EQ(dlg->Language->itemText(1), QStringLiteral("Pascal"));
        // Index -1 leaves no language chosen, so an untouched dialog fails the blank-field check
        // instead of adding under the first language.
        EXPECT_EQ(dlg->Language->currentIndex(), -1);
        EXPECT_FALSE(dlg->Language->isEditable());
        EXPECT_FALSE(dlg->FileName->isEnabled());
        EXPECT_TRUE(dlg->FileName->isReadOnly());
        EXPECT_EQ(dlg->AddCode->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        EXPECT_GT(dlg->AddCode->tabStopDistance(), 0.0);
        EXPECT_EQ(dlg->CheckBox1->text(), QStringLiteral("Editor Tabs On"));
        // CheckBox1 decides what Tab does in the code box: unchecked, Tab moves focus; checked,
        // Tab is typed into the code.
        EXPECT_TRUE(dlg->AddCode->tabChangesFocus());
        dlg->CheckBox1->setChecked(true);
        EXPECT_FALSE(dlg->AddCode->tabChangesFocus());
        dlg->CheckBox1->setChecked(false);
        EXPECT_TRUE(dlg->AddCode->tabChangesFocus());
        dlg->Name->setText(QStringLiteral("Heap"));
        EXPECT_EQ(dlg->FileName->text(), QStringLiteral("Heap.cci"));
        dlg->Name->clear();
        EXPECT_EQ(dlg->FileName->text(), QStringLiteral(".cci"));
        // Button2 is the cancel button; it rejects the dialog.
        dlg->Button2->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    // Cancel leaves the index byte for byte and the list with its one item.
    EXPECT_EQ(dir.read(QStringLiteral("Tools.cdb")), kFirstLine);
    EXPECT_EQ(Entries().size(), 1);
}

TEST_F(AddDlgTest, TabStopIsTwiceTheDialogBaseUnitInCodeBoxUnits)
{
    // Fonts that scripts/install-deps puts on every machine, with the averages Qt gives them:
    // Liberation Sans 11 px and 13 px, 6 and 8 whole pixels (6.375 and 7.53125 unrounded);
    // Liberation Mono 10 px and 11 px, 6.0 and 6.59375.
    const struct {
        int dialogPixels;
        int codePixels;
        qreal stop; // 2 x baseX dialog units, each a quarter of the code font's average width
    } cases[] = {{11, 10, 12 * 6.0 / 4}, {13, 11, 16 * 6.59375 / 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialogPixels);
        QFont dialogFont(QStringLiteral("Liberation Sans"));
        dialogFont.setPixelSize(c.dialogPixels);
        QFont code(QStringLiteral("Liberation Mono"));
        code.setPixelSize(c.codePixels);
        // If a font is missing, Qt substitutes another family with other averages and the expected
        // stops would not hold, so the case stops here.
        ASSERT_EQ(QFontInfo(dialogFont).family(), QStringLiteral("Liberation Sans"));
        ASSERT_EQ(QFontInfo(code).family(), QStringLiteral("Liberation Mono"));
        EXPECT_DOUBLE_EQ(TAddDlg::TabStopPixels(dialogFont, code), c.stop);
    }
}

// A successful add appends one index line, writes the item file under the coffer's folder, grows
// the list and the data by one, and switches to TabSheet2.
TEST_F(AddDlgTest, AddCodeWritesTheIndexLineAndTheItemFile)
{
    WriteCoffer();
    Start();
    frm->SourceFile->setPlainText(QStringLiteral("shown before"));
    const int result = RunAdd([&](TAddDlg* dlg) {
        Fill(dlg);
        dlg->Button1->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // Line layout: Name~Author~Language~Date~path, with the path relative and backslash-separated,
    // ended by CRLF and appended after the existing line.
    EXPECT_EQ(dir.read(QStringLiteral("Tools.cdb")),
              kFirstLine + "Quick sort~Ann~Pascal~1/2/03~coffers\\Tools\\Quick sort.cci\r\n");
    // The code box's LF line breaks are written as CRLF, the final one included.
    EXPECT_EQ(dir.read(QStringLiteral("coffers/Tools/Quick sort.cci")), QByteArray("begin\r\nend.\r\n"));
    ASSERT_EQ(Entries().size(), 2);
    EXPECT_EQ(Entries().last(), QStringLiteral("Quick sort~Ann~Pascal~1/2/03~coffers\\Tools\\Quick sort.cci"));
    EXPECT_EQ(frm->csData->Count(), 2);
    EXPECT_EQ(frm->PageControl1->currentWidget(), frm->TabSheet2);
    // The page changes, but SourceFile keeps its old text: the add does not load the new item into
    // the viewer.
    EXPECT_EQ(frm->SourceFile->toPlainText(), QStringLiteral("shown before"));
}

TEST_F(AddDlgTest, AddCodeRefusesAndKeepsTheFields)
{
    WriteCoffer();
    Start();
    const QString blank = QStringLiteral("Cannot add item to current coffer because one or more fields are blank.\n"
                                         "All fields are required to add an item.");
    // Each case fills a valid dialog, then spoils one field. The duplicate differs from "Bubble
    // sort" only in letter case, so the name check ignores case; tildes and line breaks would
    // split the ~-separated index line, and the name becomes part of the item's file path.
    struct Case {
        const char* what;
        std::function<void(TAddDlg*)> spoil;
        QString caption;
        QString text; // empty: only the caption is checked
    } cases[] = {
        {"no name", [](TAddDlg* d) { d->Name->clear(); }, "Blank Fields", blank},
        {"no author", [](TAddDlg* d) { d->Author->clear(); }, "Blank Fields", blank},
        {"no language", [](TAddDlg* d) { d->Language->setCurrentIndex(-1); }, "Blank Fields", blank},
        {"no date", [](TAddDlg* d) { d->FDate->clear(); }, "Blank Fields", blank},
        {"no code", [](TAddDlg* d) { d->AddCode->clear(); }, "Blank Fields", blank},
        {"duplicate", [](TAddDlg* d) { d->Name->setText(QStringLiteral("BUBBLE SORT")); }, "Already Exists",
         "An item in the coffer already exists with the name \"BUBBLE SORT\"."},
        {"tilde in name", [](TAddDlg* d) { d->Name->setText(QStringLiteral("a~b")); }, "Invalid Field", ""},
        {"tilde in author", [](TAddDlg* d) { d->Author->setText(QStringLiteral("~")); }, "Invalid Field", ""},
        {"line break in author", [](TAddDlg* d) { d->Author->setText(QStringLiteral("a\nb")); }, "Invalid Field", ""},
        {"tilde in date", [](TAddDlg* d) { d->FDate->setText(QStringLiteral("1~2")); }, "Invalid Field", ""},
        {"slash in name", [](TAddDlg* d) { d->Name->setText(QStringLiteral("../x")); }, "Invalid Field", ""},
    };
    // Every refusal shows exactly one warning, answered with OK, leaves the dialog open with
    // result 0 and the typed fields as they were, and writes nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageScript messages;
        messages.answer(platform::mbOK);
        RunAdd([&](TAddDlg* dlg) {
            Fill(dlg);
            c.spoil(dlg);
            const QString name = dlg->Name->text();
            dlg->Button1Click();
            EXPECT_EQ(dlg->result(), 0);
            EXPECT_EQ(dlg->Name->text(), name);
            // Author is empty only where the case cleared it, so no refusal clears a field.
            EXPECT_EQ(dlg->Author->text().isEmpty(), QString::fromLatin1(c.what) == "no author");
        });
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().caption, c.caption);
        EXPECT_EQ(messages.last().icon, MsgIcon::Warning);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(messages.last().text, c.text);
        }
        EXPECT_EQ(dir.read(QStringLiteral("Tools.cdb")), kFirstLine);
        EXPECT_EQ(Entries().size(), 1);
    }
    // Only Bubble sort.cci is in the coffer's folder after all cases, so no refused add left an
    // item file behind.
    EXPECT_EQ(QDir(dir.file(QStringLiteral("coffers/Tools"))).entryList(QDir::Files).size(), 1);
}

// The Invalid Field warning begins with the name of the field that holds the tilde, here Date.
TEST_F(AddDlgTest, TheFieldThatBreaksTheLineIsNamed)
{
    WriteCoffer();
    Start();
    MessageScript messages;
    messages.answer(platform::mbOK);
    RunAdd([&](TAddDlg* dlg) {
        Fill(dlg);
        dlg->FDate->setText(QStringLiteral("1~2"));
        dlg->Button1Click();
    });
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().text.startsWith(QStringLiteral("The Date field")))
        << messages.last().text.toStdString();
}

// With the coffer named a~~b, the item path coffers\a~~b\Quick sort.cci would carry tildes into
// the ~-separated line, so the add is refused under Invalid Name before any file is written.
TEST_F(AddDlgTest, ACofferNameTheIndexCannotCarryTakesNoItem)
{
    WriteCoffer();
    // Overwrites the list that WriteCoffer wrote, leaving a~~b as the only coffer, with an empty
    // index.
    dir.write(QStringLiteral("coffers.lst"), "a~~b\r\n");
    dir.write(QStringLiteral("a~~b.cdb"), "");
    Start();
    MessageScript messages;
    messages.answer(platform::mbOK);
    RunAdd([&](TAddDlg* dlg) {
        Fill(dlg);
        dlg->Button1Click();
        EXPECT_EQ(dlg->result(), 0);
    });
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().caption, QStringLiteral("Invalid Name"));
    EXPECT_EQ(dir.read(QStringLiteral("a~~b.cdb")), QByteArray());
    EXPECT_FALSE(dir.exists(QStringLiteral("coffers/a~~b/Quick sort.cci")));
}

// A coffer listed by hand as ".." would put the new item's file beside the index files.
TEST_F(AddDlgTest, ACofferNameThatClimbsOutOfTheCoffersTakesNoItem)
{
    WriteCoffer();
    dir.write(QStringLiteral("coffers.lst"), "..\r\n");
    // A coffer's index is its name plus .cdb, so the index of ".." is "...cdb".
    dir.write(QStringLiteral("...cdb"), "");
    Start();
    ASSERT_EQ(frm->ActiveCoffer(), QStringLiteral(".."));
    RunAdd([&](TAddDlg* dlg) {
        Fill(dlg);
        // The refusal comes as an EFileError thrown out of Button1Click, not as a warning;
        // reaching the line after it fails the test.
        try {
            dlg->Button1Click();
            ADD_FAILURE() << "the add went through";
        } catch (const platform::EFileError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("leads outside the folder \"coffers\"")))
                << e.message().toStdString();
        }
        EXPECT_EQ(dlg->result(), 0);
    });
    // Neither the item file beside the index files nor an index line was written.
    EXPECT_FALSE(dir.exists(QStringLiteral("Quick sort.cci")));
    EXPECT_EQ(dir.read(QStringLiteral("...cdb")), QByteArray());
    EXPECT_TRUE(Entries().isEmpty());
}

// Only an empty field counts as blank: a leading space stays in the name and in the file name, and
// a code box holding one line break is not blank and is written as a single CRLF.
TEST_F(AddDlgTest, LeadingBlankAndALoneLineBreakAreContent)
{
    WriteCoffer();
    Start();
    RunAdd([&](TAddDlg* dlg) {
        Fill(dlg, QStringLiteral(" Bubble sort"));
        dlg->AddCode->setPlainText(QStringLiteral("\n"));
        dlg->Button1Click();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
    });
    EXPECT_EQ(Entries().last(), QStringLiteral(" Bubble sort~Ann~Pascal~1/2/03~coffers\\Tools\\ Bubble sort.cci"));
    EXPECT_EQ(dir.read(QStringLiteral("coffers/Tools/ Bubble sort.cci")), QByteArray("\r\n"));
}

// The new item's path is checked against every entry's path, not only against names: Quick
// sort.cci is still named by "Renamed", so the new file gets the suffix " (2)" and the old file is
// kept.
TEST_F(AddDlgTest, ATakenItemPathGetsAFreeName)
{
    WriteCoffer();
    // An entry renamed away from "Quick sort" still names that file.
    dir.write(QStringLiteral("Tools.cdb"), kFirstLine + "Renamed~Bo~C~1/1/01~coffers\\Tools\\Quick sort.cci\r\n");
    dir.write(QStringLiteral("coffers/Tools/Quick sort.cci"), "keep me");
    Start();
    RunAdd([&](TAddDlg* dlg) {
        Fill(dlg);
        dlg->Button1Click();
    });
    EXPECT_EQ(dir.read(QStringLiteral("coffers/Tools/Quick sort.cci")), QByteArray("keep me"));
    EXPECT_EQ(dir.read(QStringLiteral("coffers/Tools/Quick sort (2).cci")), QByteArray("begin\r\nend.\r\n"));
    EXPECT_EQ(Entries().last(), QStringLiteral("Quick sort~Ann~Pascal~1/2/03~coffers\\Tools\\Quick sort (2).cci"));
}

// A file that no index line names is not protected: the add overwrites it under its plain name.
TEST_F(AddDlgTest, ALeftoverFileOfNoEntryIsReplaced)
{
    WriteCoffer();
    dir.write(QStringLiteral("coffers/Tools/Quick sort.cci"), "old");
    Start();
    RunAdd([&](TAddDlg* dlg) {
        Fill(dlg);
        dlg->Button1Click();
    });
    EXPECT_EQ(dir.read(QStringLiteral("coffers/Tools/Quick sort.cci")), QByteArray("begin\r\nend.\r\n"));
}

// The index is written from the list's rows: a language put into the first row's column replaces C
// in the first line of Tools.cdb.
TEST_F(AddDlgTest, ALanguageSavedIntoTheListReachesTheIndex)
{
    WriteCoffer();
    Start();
    frm->ListView1->topLevelItem(0)->setText(kLanguage, QStringLiteral("Pascal"));
    RunAdd([&](TAddDlg* dlg) {
        Fill(dlg);
        dlg->Button1Click();
    });
    EXPECT_TRUE(dir.read(QStringLiteral("Tools.cdb")).startsWith("Bubble sort~Team~Pascal~12/31/01~"));
}

// A read-only index makes Button1Click throw; the dialog stays open and neither the data nor the
// list changes, so once write permission is back, a second click adds the item exactly once.
TEST_F(AddDlgTest, AFailedIndexWriteChangesNothingAndARetryAddsOnce)
{
    WriteCoffer();
    Start();
    dir.makeReadOnly(QStringLiteral("Tools.cdb"));
    RunAdd([&](TAddDlg* dlg) {
        Fill(dlg);
        EXPECT_THROW(dlg->Button1Click(), platform::EFileError);
        EXPECT_EQ(dlg->result(), 0);
        EXPECT_EQ(frm->csData->Count(), 1);
        EXPECT_EQ(Entries().size(), 1);
        // Gives the owner read and write permission back so the retry can write the index.
        QFile::setPermissions(dir.file(QStringLiteral("Tools.cdb")), QFile::ReadOwner | QFile::WriteOwner);
        dlg->Button1Click();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
    });
    EXPECT_EQ(dir.read(QStringLiteral("Tools.cdb")),
              kFirstLine + "Quick sort~Ann~Pascal~1/2/03~coffers\\Tools\\Quick sort.cci\r\n");
    EXPECT_EQ(Entries().size(), 2);
}

// The leftover file would be replaced, but it is read-only, so the item write throws; the index,
// data and list stay as they were, leaving no line that names an unwritten file.
TEST_F(AddDlgTest, AFailedItemWriteLeavesTheIndexAlone)
{
    WriteCoffer();
    dir.write(QStringLiteral("coffers/Tools/Quick sort.cci"), "locked");
    dir.makeReadOnly(QStringLiteral("coffers/Tools/Quick sort.cci"));
    Start();
    RunAdd([&](TAddDlg* dlg) {
        Fill(dlg);
        EXPECT_THROW(dlg->Button1Click(), platform::EFileError);
        EXPECT_EQ(dlg->result(), 0);
    });
    EXPECT_EQ(dir.read(QStringLiteral("Tools.cdb")), kFirstLine);
    EXPECT_EQ(frm->csData->Count(), 1);
    EXPECT_EQ(Entries().size(), 1);
}

// Without coffers, and then with a coffer listed but none selected, the New command shows one
// warning and goes no further.
TEST_F(AddDlgTest, CofferChecksComeFirst)
{
    // Only the language list is written, so no coffer exists.
    dir.write(QStringLiteral("codelangs.lst"), "C\r\n");
    Start();
    {
        MessageScript messages;
        messages.answer(platform::mbOK);
        frm->NewBtnClick();
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().text, QStringLiteral("You must create a coffer before adding code items."));
        EXPECT_EQ(messages.last().caption, QStringLiteral("Create Coffer"));
        EXPECT_EQ(messages.last().icon, MsgIcon::Warning);
    }
    frm->ChangeCoffer->addItem(QStringLiteral("Tools"));
    frm->ChangeCoffer->setCurrentIndex(-1);
    {
        MessageScript messages;
        messages.answer(platform::mbOK);
        frm->NewBtnClick();
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().text, QStringLiteral("Please select a coffer before adding code items."));
        EXPECT_EQ(messages.last().caption, QStringLiteral("Select Coffer"));
    }
}

// Each of the six command sources opens a dialog other than the one before, and AddDlg then points
// at the dialog just shown.
TEST_F(AddDlgTest, EveryCommandSourceOpensANewDialog)
{
    WriteCoffer();
    Start();
    // Builds a runner that triggers the main window's QAction with that object name; a missing
    // action fails the test instead of passing silently.
    const auto action = [this](const char* name) {
        return [this, name] {
            if (auto* a = frm->findChild<QAction*>(QLatin1String(name)))
                a->trigger();
            else
                ADD_FAILURE() << "no action " << name;
        };
    };
    const std::pair<const char*, std::function<void()>> sources[] = {
        {"NewBtn", action("NewBtn")},
        {"TBItem2", action("TBItem2")},
        {"NewItem1", action("NewItem1")},
        {"SpeedButton3", [&] { frm->SpeedButton3->click(); }},
        {"Label10", [&] { frm->Label10->OnClick(); }},
        {"Image4", [&] { frm->Image4->OnClick(); }},
    };
    TAddDlg* previous = nullptr;
    for (const auto& [name, run] : sources) {
        SCOPED_TRACE(name);
        ModalScript modal;
        modal.then([&](QDialog* form) {
            EXPECT_NE(form, previous);
            previous = AsAddDlg(form);
            return int(QDialog::Rejected);
        });
        run();
        EXPECT_EQ(modal.count(), 1);
        EXPECT_EQ(AddDlg, previous);
    }
}

// Escape does not close the dialog, Return in the code box types a line break, and Return in a
// field accepts the filled dialog, adding the item.
TEST_F(AddDlgTest, EnterAddsFromAFieldButNotFromTheCodeBoxAndEscIsIgnored)
{
    WriteCoffer();
    Start();
    RunAdd([&](TAddDlg* dlg) {
        Fill(dlg);
        // The dialog is shown and its events processed, so focus changes and key events act on
        // visible widgets.
        dlg->show();
        QApplication::processEvents();
        const auto press = [](QWidget* w, int key) {
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(w, &down);
        };
        press(dlg->Name, Qt::Key_Escape);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), 0);
        dlg->AddCode->setFocus();
        dlg->AddCode->moveCursor(QTextCursor::End);
        // With the cursor at the end, after the final break, Return adds a second break there
        // instead of accepting.
        press(dlg->AddCode, Qt::Key_Return);
        EXPECT_EQ(dlg->AddCode->toPlainText(), QStringLiteral("begin\nend.\n\n"));
        EXPECT_EQ(dlg->result(), 0);
        dlg->Name->setFocus();
        press(dlg->Name, Qt::Key_Return);
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
    });
    EXPECT_EQ(Entries().size(), 2);
}

} // namespace
