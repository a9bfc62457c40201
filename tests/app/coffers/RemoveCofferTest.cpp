/*
 * Tests for the remove-coffer dialog in its two modes: removing only the reference, which is
 * checked at opening, and removing from the system, chosen with RadioButton2. Each removal needs a
 * Yes to a confirmation question. The dialog stays open after each removal and closes once its
 * list is empty. Any removal clears the selection in both selectors and resets the item display,
 * even when the coffer removed was not the active one. Removing by reference leaves files alone
 * and rewrites coffers.lst only when the window closes. Removing from the system deletes the index
 * file and the coffer's files, but never anything outside that coffer's own folder.
 */
#include "CofferFixture.h"

#include "Application.h"

#include <QFile>
#include <gtest/gtest.h>

using testsupport::CofferFixture;
using testsupport::MessageScript;

namespace {

class CofferRemoval : public CofferFixture {
protected:
    void SetUp() override
    {
        // Coffers A and B, one item each, and two languages. B also holds a file in a sub-folder,
        // which must survive deletion.
        WriteCoffers({{"A", {"a1"}}, {"B", {"b1"}}}, {"C", "Pascal"});
        dir.write("coffers/A/a1.cci", "a");
        dir.write("coffers/B/b1.cci", "b");
        dir.write("coffers/B/sub/keep.cci", "k");
    }

    // Starts with A active and its item open in the editor.
    void StartWithItemOpen()
    {
        Start();
        frm->FileLabel->setText("coffers\\A\\a1.cci");
        frm->TitleLabel->setText(" a1");
        frm->AuthorLabel->setText("x");
        frm->Dated->setText("1/1/2001");
        frm->CodeLang->setEditText("C");
        frm->SourceFile->setPlainText("a");
        frm->setWindowTitle("Snippary [a1]");
    }

    static QStringList CfrEntries(const TRemoveCofferDlg* dlg)
    {
        QStringList out;
        for (int i = 0; i < dlg->Cfr->count(); ++i)
            out << dlg->Cfr->item(i)->text();
        return out;
    }

    // The state every removal leaves. The language box is emptied although two languages are on
    // disk.
    void ExpectItemDisplayReset() const
    {
        EXPECT_EQ(frm->ListView1->topLevelItemCount(), 0);
        EXPECT_EQ(frm->TitleLabel->text(), QStringLiteral(" Snippary"));
        EXPECT_TRUE(frm->AuthorLabel->text().isEmpty());
        EXPECT_TRUE(frm->Dated->text().isEmpty());
        EXPECT_TRUE(frm->FileLabel->text().isEmpty());
        EXPECT_EQ(frm->CodeLang->count(), 0) << "the language box offers nothing until a restart";
        EXPECT_TRUE(frm->CodeLang->currentText().isEmpty());
        EXPECT_TRUE(frm->SourceFile->toPlainText().isEmpty());
        // Left as they were.
        EXPECT_EQ(frm->windowTitle(), QStringLiteral("Snippary [a1]"));
        // The window title and this count are left unchanged.
        EXPECT_EQ(frm->csData->Count(), 1);
    }

    // The idle rules, when the window has them, as the next idle run applies them.
    bool RunIdle() const
    {
        if (!frm->ApplicationEvents1->OnIdle)
            return false;
        frm->ApplicationEvents1->OnIdle();
        return true;
    }
};

} // namespace

TEST_F(CofferRemoval, NoSelectionWarnsAndAnswerNoChangesNothing)
{
    StartWithItemOpen();
    MessageScript messages;
    // Answers are used in order: OK for the warning about no selection, then No for the
    // confirmation question.
    messages.answer(platform::mbOK).answer(platform::mbNo);
    const int result = RemoveCoffer([&](TRemoveCofferDlg* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Remove Coffer"));
        EXPECT_EQ(CfrEntries(dlg), (QStringList{"A", "B"}));
        EXPECT_TRUE(dlg->Cfr->selectedItems().isEmpty());
        EXPECT_TRUE(dlg->RemoveProgRef->isChecked());
        dlg->Button1->click();
        // The from-system mode is chosen, yet answering No still leaves B's files.
        dlg->RadioButton2->setChecked(true);
        dlg->Cfr->setCurrentRow(1);
        dlg->Button1->click();
        EXPECT_EQ(CfrEntries(dlg), (QStringList{"A", "B"}));
        // A result of 0 means the dialog is still open.
        EXPECT_EQ(dlg->result(), 0) << "the dialog stays open";
        dlg->Button2->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Please select a coffer to remove."));
    EXPECT_EQ(messages.shown()[0].caption, QStringLiteral("Select Coffer"));
    EXPECT_EQ(messages.shown()[0].icon, platform::MsgIcon::Warning);
    EXPECT_EQ(messages.shown()[1].text, QStringLiteral("Are you sure you want to delete this coffer?\n"));
    EXPECT_EQ(messages.shown()[1].caption, QStringLiteral("Really Delete?"));
    EXPECT_EQ(messages.shown()[1].icon, platform::MsgIcon::Question);
    EXPECT_EQ(messages.shown()[1].buttons, platform::mbYes | platform::mbNo);

    ExpectSelectorsInStep({"A", "B"}, 0);
    EXPECT_EQ(frm->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(frm->FileLabel->text(), QStringLiteral("coffers\\A\\a1.cci"));
    EXPECT_TRUE(dir.exists("B.cdb"));
    EXPECT_TRUE(dir.exists("coffers/B/b1.cci"));
}

// Removing B, which is not the active coffer, still leaves neither selector on a coffer.
TEST_F(CofferRemoval, ByReferenceOfAnInactiveCofferKeepsItsFilesAndLeavesNoCofferActive)
{
    StartWithItemOpen();
    MessageScript messages;
    messages.answer(platform::mbYes);
    const int result = RemoveCoffer([&](TRemoveCofferDlg* dlg) {
        dlg->Cfr->setCurrentRow(1);
        dlg->Button1->click();
        EXPECT_EQ(CfrEntries(dlg), QStringList{"A"});
        EXPECT_TRUE(dlg->Cfr->selectedItems().isEmpty());
        EXPECT_EQ(dlg->result(), 0) << "stays open for further removals";
        dlg->Button2->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    ExpectSelectorsInStep({"A"}, -1);
    EXPECT_TRUE(frm->ChangeCoffer->currentText().isEmpty());
    ExpectItemDisplayReset();
    EXPECT_EQ(Tree(),
              (QStringList{"A.cdb", "B.cdb", "codelangs.lst", "coffers", "coffers.lst", "coffers/A", "coffers/A/a1.cci",
                           "coffers/B", "coffers/B/b1.cci", "coffers/B/sub", "coffers/B/sub/keep.cci"}));
    // The file keeps B until Close, which writes the shortened list.
    EXPECT_EQ(dir.read("coffers.lst"), QByteArray("A\r\nB\r\n")) << "written only at the close";
    if (RunIdle()) {
        EXPECT_EQ(frm->StatusBar->PanelText(1), QStringLiteral(" There are no active coffers."));
    }

    ASSERT_TRUE(Close());
    EXPECT_EQ(dir.read("coffers.lst"), QByteArray("A\r\n"));
}

// B goes first, then A. Emptying the list closes the dialog with Rejected.
TEST_F(CofferRemoval, FromSystemDeletesIndexAndFilesAndTheLastRemovalClosesTheDialog)
{
    StartWithItemOpen();
    MessageScript messages;
    messages.answer(platform::mbYes).answer(platform::mbYes);
    const int result = RemoveCoffer([&](TRemoveCofferDlg* dlg) {
        dlg->RadioButton2->setChecked(true);
        dlg->Cfr->setCurrentRow(1);
        dlg->Button1->click();
        EXPECT_EQ(dlg->result(), 0);
        dlg->Cfr->setCurrentRow(0);
        dlg->Button1->click();
    });
    EXPECT_EQ(result, QDialog::Rejected) << "closed when the list is empty";
    // B's folder keeps its sub-folder, so the folder stays; A's goes with its files.
    EXPECT_EQ(Tree(), (QStringList{"codelangs.lst", "coffers", "coffers.lst", "coffers/B", "coffers/B/sub",
                                   "coffers/B/sub/keep.cci"}));
    ExpectSelectorsInStep({}, -1);
    ExpectItemDisplayReset();
    if (RunIdle()) {
        EXPECT_EQ(frm->StatusBar->PanelText(1), QStringLiteral(" There are no coffers."));
        EXPECT_FALSE(frm->SpeedButton2->isEnabled());
    }
}

// The list names "..", "" and "L". Their index names become "...cdb", ".cdb" and "L.cdb". A is no
// longer listed, so its files must stay.
TEST_F(CofferRemoval, FromSystemTouchesNothingOutsideTheCoffersTree)
{
    // Listed names that lead elsewhere: the working folder itself, the coffers folder, and a
    // coffer folder that is a link to a folder outside the tree.
    dir.write("coffers.lst", "..\r\n\r\nL\r\n");
    dir.write("...cdb", "");
    dir.write(".cdb", "");
    dir.write("L.cdb", "");
    dir.write("keep.txt", "k");
    dir.write("coffers/loose.txt", "l");
    dir.write("outside/o.txt", "o");
    // "coffers/L" is a link to "outside". Deleting must not follow it, so the link and
    // "outside/o.txt" both stay.
    ASSERT_TRUE(QFile::link(dir.file("outside"), dir.file("coffers/L")));
    Start();
    MessageScript messages;
    messages.answer(platform::mbYes).answer(platform::mbYes).answer(platform::mbYes);
    RemoveCoffer([&](TRemoveCofferDlg* dlg) {
        dlg->RadioButton2->setChecked(true);
        // Row 0 each time, because each removal shifts the remaining rows up.
        for (int i = 0; i < 3; ++i) {
            dlg->Cfr->setCurrentRow(0);
            dlg->Button1->click();
        }
    });
    ExpectSelectorsInStep({}, -1);
    for (const char* kept : {"...cdb", ".cdb", "keep.txt", "coffers.lst", "coffers/loose.txt", "outside/o.txt",
                             "coffers/L", "A.cdb", "coffers/A/a1.cci"})
        EXPECT_TRUE(dir.exists(kept)) << kept;
    EXPECT_FALSE(dir.exists("L.cdb")) << "the coffer's own index file goes";
}

TEST_F(CofferRemoval, BothCommandsOpenANewDialogFilledFromTheSelector)
{
    Start();
    std::vector<TRemoveCofferDlg*> opened;
    for (const auto& command : std::vector<std::function<void()>>{[&] {
                                                                      // A disabled action ignores trigger(), so it is
                                                                      // enabled first.
                                                                      frm->RemCoffer->setEnabled(true);
                                                                      frm->RemCoffer->trigger();
                                                                  },
                                                                  [&] { frm->SpeedButton2->click(); }}) {
        testsupport::ModalScript modal;
        modal.then([&](QDialog* form) {
            auto* dlg = qobject_cast<TRemoveCofferDlg*>(form);
            EXPECT_EQ(dlg ? CfrEntries(dlg) : QStringList(), (QStringList{"A", "B"}));
            return 0;
        });
        command();
        ASSERT_EQ(modal.count(), 1);
        opened.push_back(RemoveCofferDlg);
        EXPECT_EQ(RemoveCofferDlg->parent(), frm.get());
    }
    EXPECT_NE(opened[0], opened[1]);
}
