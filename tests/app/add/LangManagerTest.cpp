// The language manager: its list operations, Done's file and the boxes it hands the list to.
#include "AddFixture.h"

#include "Languages.h"

#include "Exceptions.h"

#include <QAction>

using namespace testsupport;

namespace {

// Fixture that opens the language manager from the main window and reads and selects its list
// rows.
class LangManagerTest : public AddFixture {
protected:
    // EXPECT_NE only records a failure, so this can return null; callers must check the pointer
    // before using it.
    static TLangManager* AsLangManager(QDialog* form)
    {
        auto* dlg = qobject_cast<TLangManager*>(form);
        EXPECT_NE(dlg, nullptr) << "the modal form is not the language manager";
        return dlg;
    }

    // Rows in display order, top to bottom, so tests can check both the contents and where an edit
    // left an item.
    static QStringList Shown(const TLangManager* dlg)
    {
        QStringList out;
        for (int i = 0; i < dlg->Langs->count(); ++i)
            out << dlg->Langs->item(i)->text();
        return out;
    }

    // Needs exactly one row with that text. A list holding a duplicate, such as two "C" rows,
    // fails here. A failed ASSERT only leaves this helper, and the calling test goes on.
    static void Select(TLangManager* dlg, const QString& text)
    {
        const auto found = dlg->Langs->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        dlg->Langs->setCurrentItem(found.first());
    }

    // Opens the manager from "Code Languages" and lets `drive` work it.
    void RunManager(const std::function<void(TLangManager*)>& drive)
    {
        // The script answers the first modal dialog opened. The lambda's return value becomes that
        // dialog's result, so passing on form->result() keeps whatever drive made of it.
        ModalScript modal;
        modal.then([&](QDialog* form) {
            TLangManager* dlg = AsLangManager(form);
            // The global LangManager must be the very dialog that was shown modally, and it must
            // be owned by the main window.
            EXPECT_EQ(LangManager, dlg);
            EXPECT_EQ(dlg->parent(), frm.get());
            if (dlg)
                drive(dlg);
            return form->result();
        });
        frm->TBItem4Click();
        // Exactly one modal dialog ran, so drive did not open another one.
        EXPECT_EQ(modal.count(), 1);
    }
};

// Loading handles CRLF, LF and lone CR line ends, and keeps duplicates. Done writes the rows back
// exactly as they are shown.
TEST_F(LangManagerTest, LoadsSortedAndDoneWritesTheListAsShown)
{
    dir.write(QStringLiteral("codelangs.lst"), "pascal\r\nC\nbasic\rC\r\n");
    Start();
    RunManager([&](TLangManager* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Language Manager"));
        EXPECT_EQ(dlg->size(), QSize(232, 160));
        EXPECT_FALSE(dlg->windowFlags() & Qt::WindowCloseButtonHint);
        // Sorting ignores case: "basic" < "C" < "pascal". A plain ASCII sort would put "C" first.
        EXPECT_EQ(Shown(dlg), (QStringList{"basic", "C", "C", "pascal"}));
        EXPECT_TRUE(dlg->Langs->selectedItems().isEmpty());
        // Done: hides the dialog and saves the list.
        dlg->Button2Click();
        EXPECT_FALSE(dlg->isVisible());
    });
    // Every row ends with CRLF, the last one included.
    EXPECT_EQ(dir.read(QStringLiteral("codelangs.lst")), QByteArray("basic\r\nC\r\nC\r\npascal\r\n"));
}

// Closing through the window manager saves the list and refills the editor's language box, just as
// Done does.
TEST_F(LangManagerTest, AWindowManagerCloseIsDone)
{
    dir.write(QStringLiteral("codelangs.lst"), "C\r\n");
    Start();
    RunManager([&](TLangManager* dlg) {
        // Shown first so that close() acts on a visible window.
        dlg->show();
        dlg->NewLang->setText(QStringLiteral("Ada"));
        dlg->Button1Click();
        // What the close box and Alt+F4 send.
        EXPECT_TRUE(dlg->close());
        EXPECT_FALSE(dlg->isVisible());
    });
    EXPECT_EQ(dir.read(QStringLiteral("codelangs.lst")), QByteArray("Ada\r\nC\r\n"));
    // The editor's language box gets both rows, "Ada" and "C".
    EXPECT_EQ(frm->CodeLang->count(), 2);
}

// Every step works on the same dialog, so each one starts from the list the step before it left.
TEST_F(LangManagerTest, AddEditAndRemove)
{
    dir.write(QStringLiteral("codelangs.lst"), "C\r\nPascal\r\n");
    Start();
    struct Step {
        const char* what;
        std::function<void(TLangManager*)> act;
        QStringList expected;
        // When set, the step must raise exactly one warning, and that warning is answered OK.
        bool duplicateMessage;
    };
    const Step steps[] = {
        {"add sorts",
         [](TLangManager* d) {
             d->NewLang->setText("Basic");
             d->Button1Click();
         },
         {"Basic", "C", "Pascal"},
         false},
        {"add other case",
         [](TLangManager* d) {
             // The duplicate check ignores case: "PASCAL" matches "Pascal", so nothing is added.
             d->NewLang->setText("PASCAL");
             d->Button1Click();
         },
         {"Basic", "C", "Pascal"},
         true},
        {"add empty",
         [](TLangManager* d) {
             // An empty name adds nothing and shows no message.
             d->NewLang->clear();
             d->Button1Click();
         },
         {"Basic", "C", "Pascal"},
         false},
        {"edit in place",
         [](TLangManager* d) {
             Select(d, "Basic");
             d->NewLang->setText("Zed");
             // The edit replaces the selected row's text without re-sorting, so "Zed" stays first.
             d->Button4Click();
         },
         {"Zed", "C", "Pascal"},
         false},
        {"edit to own case",
         [](TLangManager* d) {
             Select(d, "C");
             d->NewLang->setText("c");
             // Even changing a row only in case ("C" to "c") counts as a duplicate of that same
             // row, and is refused.
             d->Button4Click();
         },
         {"Zed", "C", "Pascal"},
         true},
        {"edit unselected",
         [](TLangManager* d) {
             // Both the current row and the selection are cleared, so the edit has no target; the
             // list stays as it is and no message appears.
             d->Langs->setCurrentRow(-1);
             d->Langs->clearSelection();
             d->NewLang->setText("Ada");
             d->Button4Click();
         },
         {"Zed", "C", "Pascal"},
         false},
        {"remove",
         [](TLangManager* d) {
             Select(d, "C");
             d->Button3Click();
         },
         {"Zed", "Pascal"},
         false},
        {"remove again", [](TLangManager* d) { d->Button3Click(); }, {"Zed", "Pascal"}, false},
    };
    RunManager([&](TLangManager* dlg) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            // A new script for each step, so the message count covers that step alone.
            MessageScript messages;
            if (step.duplicateMessage)
                messages.answer(platform::mbOK);
            step.act(dlg);
            EXPECT_EQ(Shown(dlg), step.expected);
            if (step.duplicateMessage) {
                ASSERT_EQ(messages.count(), 1);
                EXPECT_EQ(messages.last().text, QStringLiteral("Languages already exists in the language database."));
                EXPECT_EQ(messages.last().caption, QStringLiteral("Already Exists."));
                EXPECT_EQ(messages.last().icon, platform::MsgIcon::Warning);
            }
        }
        // After the removal, no row is left selected.
        EXPECT_TRUE(dlg->Langs->selectedItems().isEmpty());
        dlg->Button2Click();
    });
    // The file keeps the shown order, unsorted "Zed" first.
    EXPECT_EQ(dir.read(QStringLiteral("codelangs.lst")), QByteArray("Zed\r\nPascal\r\n"));
}

// Clicking a row copies its text into the edit box. Adding clears the box but leaves the selection
// on the row that was picked.
TEST_F(LangManagerTest, SelectingFillsTheTextAndAddKeepsTheSelection)
{
    dir.write(QStringLiteral("codelangs.lst"), "C\r\nPascal\r\n");
    Start();
    RunManager([&](TLangManager* dlg) {
        Select(dlg, "Pascal");
        EXPECT_EQ(dlg->NewLang->text(), QStringLiteral("Pascal"));
        dlg->NewLang->setText(QStringLiteral("Ada"));
        dlg->Button1Click();
        EXPECT_TRUE(dlg->NewLang->text().isEmpty());
        ASSERT_EQ(dlg->Langs->selectedItems().size(), 1);
        EXPECT_EQ(dlg->Langs->selectedItems().first()->text(), QStringLiteral("Pascal"));
        dlg->Button2Click();
    });
}

TEST_F(LangManagerTest, DoneHandsTheListToTheAddDialogAndTheEditor)
{
    WriteCoffer();
    Start();
    frm->CodeLang->setEditText(QStringLiteral("Cobol"));
    // Two modal dialogs are answered in the order they open. The add dialog's Button3 opens the
    // manager from inside the first handler, and the second handler drives that manager.
    ModalScript modal;
    modal.then([&](QDialog* form) {
        TAddDlg* add = AsAddDlg(form);
        // A selection made before Done, which the refill must clear.
        add->Language->setCurrentIndex(1);
        add->Button3Click();
        // By now the nested manager has closed. Its Done refilled this box with three rows, "Ada"
        // sorted first, and left nothing selected.
        EXPECT_EQ(add->Language->count(), 3);
        EXPECT_EQ(add->Language->itemText(0), QStringLiteral("Ada"));
        EXPECT_EQ(add->Language->currentIndex(), -1);
        return int(QDialog::Rejected);
    });
    modal.then([&](QDialog* form) {
        TLangManager* dlg = AsLangManager(form);
        EXPECT_EQ(dlg->parent(), AddDlg);
        dlg->NewLang->setText(QStringLiteral("Ada"));
        dlg->Button1Click();
        dlg->Button2Click();
        return dlg->result();
    });
    frm->NewBtnClick();
    EXPECT_EQ(modal.count(), 2);
    // The editor's box gets the same list, while the text it was showing ("Cobol") stays.
    EXPECT_EQ(frm->CodeLang->count(), 3);
    EXPECT_EQ(frm->CodeLang->itemText(2), QStringLiteral("Pascal"));
    EXPECT_EQ(frm->CodeLang->currentText(), QStringLiteral("Cobol"));
    EXPECT_EQ(dir.read(QStringLiteral("codelangs.lst")), QByteArray("Ada\r\nC\r\nPascal\r\n"));
}

// A read-only list file makes Done throw a file error. The result stays Rejected, the file keeps
// its old contents, and the editor's box is not refilled.
TEST_F(LangManagerTest, AFailedSaveStillClosesAndChangesNoBox)
{
    dir.write(QStringLiteral("codelangs.lst"), "C\r\n");
    dir.makeReadOnly(QStringLiteral("codelangs.lst"));
    Start();
    RunManager([&](TLangManager* dlg) {
        dlg->NewLang->setText(QStringLiteral("Ada"));
        dlg->Button1Click();
        EXPECT_THROW(dlg->Button2Click(), platform::EFileError);
        EXPECT_EQ(dlg->result(), QDialog::Rejected);
    });
    EXPECT_EQ(dir.read(QStringLiteral("codelangs.lst")), QByteArray("C\r\n"));
    EXPECT_EQ(frm->CodeLang->count(), 1);
}

// The named "TBItem4" action opens the manager too. An immediate Done with no language file on
// disk leaves it reading back empty.
TEST_F(LangManagerTest, CodeLanguagesCommandOpensIt)
{
    Start();
    auto* action = frm->findChild<QAction*>(QStringLiteral("TBItem4"));
    ASSERT_NE(action, nullptr);
    ModalScript modal;
    modal.then([&](QDialog* form) {
        AsLangManager(form)->Button2Click();
        return form->result();
    });
    action->trigger();
    EXPECT_EQ(modal.count(), 1);
    EXPECT_EQ(dir.read(QStringLiteral("codelangs.lst")), QByteArray());
}

} // namespace
