/*
 * Checks that the idle handler, ApplicationEvents1Idle, works out from the window's current state
 * which commands are enabled or checked, the status text and the page in front, and that the View
 * commands and floating bars behave as a user sees them. The main test walks a table of Steps.
 * Each step's act changes the window, the idle handler runs twice, and Check compares every
 * affected command with that step's Expected row. Steps run in order and build on one another, so
 * a row holds only after all earlier acts. Other tests drive the handler from inside a real menu
 * loop or let the event loop run it.
 */
#include "EditorFixture.h"

#include "Application.h"
#include "Docks.h"
#include "StatusBar.h"

#include <QClipboard>
#include <QEventLoop>
#include <QLabel>
#include <QToolButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using editortest::EditorFixture;

namespace {

// Which tab of PageControl1 Check expects in front: Welcome is TabSheet1 and Editor is TabSheet2.
enum class Page { Welcome, Editor };

// One row of expected states, filled by position in the braces of the step table, so the field
// order must match those rows; status is the exact text of status panel 1, including its leading
// space.
struct Expected {
    bool clipboard;  // Cut, Copy, Paste, Find
    bool save;       // Save, Print, Export
    bool cofferPage; // FocusCoffer checked, FocusBrowser not
    // Whether ViewTools is checked; the table expects it to follow the Tools bar even when the bar
    // is hidden by other means.
    bool viewTools;
    // Checked against both RemCoffer and SpeedButton2, which must agree.
    bool removeCoffer;
    // Enabled state of all three rearrange commands; in the table it is off with zero or one entry
    // and on with two or three.
    bool rearrange;
    // Whether the TabSheet2 tab is shown in PageControl1; the table expects it hidden only while
    // the list is empty.
    bool editorTab;
    Page page;
    QString status;
};

// An action with a name and the state it must leave; the name reaches SCOPED_TRACE, so a failing
// expectation shows which step broke.
struct Step {
    const char* what;
    std::function<void()> act;
    Expected expected;
};

} // namespace

class Idle : public EditorFixture {
protected:
    // Activates the window before focusing SourceFile, because a widget in an inactive window does
    // not report focus; processEvents delivers the focus change before the rules run.
    void FocusEditor() const
    {
        frm->activateWindow();
        QApplication::setActiveWindow(frm.get());
        frm->SourceFile->setFocus();
        QCoreApplication::processEvents();
    }
    // Compares each command the rules set with the step's row; action checks stream the
    // objectName, so a failure names the command that differs.
    void Check(const Step& step) const
    {
        SCOPED_TRACE(step.what);
        const Expected& e = step.expected;
        for (QAction* a : {frm->PasteBtn, frm->PasteMenu, frm->CutBtn, frm->CopyBtn, frm->FindBtn, frm->CutMenu,
                           frm->CopyMenu, frm->FindMenu})
            EXPECT_EQ(a->isEnabled(), e.clipboard) << a->objectName().toStdString();
        for (QAction* a : {frm->SaveMenu, frm->SaveBtn, frm->PrintMenu, frm->PrintBtn, frm->ExportMenu})
            EXPECT_EQ(a->isEnabled(), e.save) << a->objectName().toStdString();
        EXPECT_EQ(frm->FocusCoffer->isChecked(), e.cofferPage);
        EXPECT_EQ(frm->FocusBrowser->isChecked(), !e.cofferPage);
        EXPECT_EQ(frm->ViewTools->isChecked(), e.viewTools);
        EXPECT_EQ(frm->RemCoffer->isEnabled(), e.removeCoffer);
        EXPECT_EQ(frm->SpeedButton2->isEnabled(), e.removeCoffer);
        for (QAction* a : {frm->Rearange, frm->RearangeBtn, frm->RearangePopup})
            EXPECT_EQ(a->isEnabled(), e.rearrange) << a->objectName().toStdString();
        // The editor page is tested by whether its tab is visible, not whether its widget is
        // shown.
        EXPECT_EQ(frm->PageControl1->isTabVisible(frm->PageControl1->indexOf(frm->TabSheet2)), e.editorTab);
        EXPECT_EQ(frm->PageControl1->currentWidget(), e.page == Page::Welcome ? frm->TabSheet1 : frm->TabSheet2);
        EXPECT_EQ(frm->StatusBar->PanelText(1), e.status);
        // Undo is expected enabled in every row, whatever the other rules decide.
        EXPECT_TRUE(frm->UndoBtn->isEnabled());
        EXPECT_TRUE(frm->UndoMenu->isEnabled());
    }
};

TEST_F(Idle, RulesFollowTheStateBothWays)
{
    Start();
    // Status texts built from the active coffer's name and its entry count; "items" stays plural
    // even for one.
    const QString three = " Active Coffer: Tools with 3 items.";
    const QString one = " Active Coffer: Tools with 1 items.";
    const QString none = " Active Coffer: Tools with 0 items.";
    const std::vector<Step> steps = {
        {"start, nothing open", [] {}, {false, false, true, true, true, true, true, Page::Welcome, three}},
        {"item open, focus in the editor",
         [&] {
             // Opening entry 0 brings the editor page to the front; focus is then put back into
             // the editor so the clipboard commands can count as enabled.
             Open(0);
             FocusEditor();
         },
         {true, true, true, true, true, true, true, Page::Editor, three}},
        {"focus leaves the editor",
         [&] { frm->ListView1->setFocus(); },
         {false, true, true, true, true, true, true, Page::Editor, three}},
        {"editor focused, no active coffer",
         [&] {
             FocusEditor();
             // Index -1 leaves the coffer box with no current coffer, which turns the clipboard
             // commands off even though the editor has focus and an item is open.
             frm->ChangeCoffer->setCurrentIndex(-1);
         },
         {false, true, true, true, true, true, true, Page::Editor, " There are no active coffers."}},
        {"coffer again, one entry left",
         [&] {
             frm->ChangeCoffer->setCurrentIndex(0);
             // Deleting row 2 before row 1 keeps both row numbers valid and leaves only Alpha, so
             // rearrange turns off with one entry.
             frm->ListView1->topLevelItem(2)->Delete();
             frm->ListView1->topLevelItem(1)->Delete();
         },
         {true, true, true, true, true, false, true, Page::Editor, one}},
        {"browser page chosen by its tab",
         [&] { frm->TabPages->setCurrentWidget(frm->BrowserTab); },
         {true, true, false, true, true, false, true, Page::Editor, one}},
        {"tool bar hidden by other means",
         [&] { frm->Tools->hide(); },
         {true, true, false, false, true, false, true, Page::Editor, one}},
        {"coffer page and tool bar back",
         [&] {
             frm->TabPages->setCurrentWidget(frm->CofferTab);
             frm->Tools->show();
         },
         {true, true, true, true, true, false, true, Page::Editor, one}},
        // The Welcome page comes to the front, taking the focus from the hidden editor.
        {"list emptied while the item stays open",
         [&] { frm->ListView1->clear(); },
         {false, true, true, true, true, false, false, Page::Welcome, none}},
        {"an entry again",
         [&] {
             // The list gets an entry again. The editor tab comes back, but the Welcome page stays
             // in front and the clipboard commands stay off.
             frm->ListView1->AddEntry(QStringList{"T", "a", "C", "1/1/01", "p"});
         },
         {false, true, true, true, true, false, true, Page::Welcome, " Active Coffer: Tools with 1 items."}},
        {"two entries",
         [&] {
             // A second entry turns rearrange back on: two entries is the least for which it is
             // enabled.
             frm->ListView1->AddEntry(QStringList{"U", "a", "C", "1/1/01", "q"});
         },
         {false, true, true, true, true, true, true, Page::Welcome, " Active Coffer: Tools with 2 items."}},
        {"no coffers",
         [&] { frm->ChangeCoffer->clear(); },
         {false, true, true, true, false, true, true, Page::Welcome, " There are no coffers."}},
    };
    for (const Step& step : steps) {
        step.act();
        // Twice: what one run changes (the page) can change what the run before it saw (the focus).
        frm->ApplicationEvents1Idle();
        frm->ApplicationEvents1Idle();
        Check(step);
    }
    // After all steps, the coffer box fills its shell minus Panel10's width, and the rename box
    // fills RenameWin minus Panel14's width, clamped at zero when the panel is the wider.
    EXPECT_EQ(frm->ChangeCoffer->width(), frm->ChangeCofferShell->width() - frm->Panel10->width());
    EXPECT_EQ(frm->RenameIt->width(), std::max(0, frm->RenameWin->width() - frm->Panel14->width()));
}

// Focus in the editor is not enough on its own. With a coffer but no open item, Cut stays off;
// after opening entry 0 and focusing again, it is on.
TEST_F(Idle, FocusInTheEditorIsSeenOnlyWithACofferAndAnOpenItem)
{
    Start();
    FocusEditor();
    // Guards the precondition; without real focus, the first expectation would pass for the wrong
    // reason.
    ASSERT_TRUE(frm->SourceFile->hasFocus());
    frm->ApplicationEvents1Idle();
    EXPECT_FALSE(frm->CutBtn->isEnabled());
    Open(0);
    FocusEditor();
    frm->ApplicationEvents1Idle();
    EXPECT_TRUE(frm->CutBtn->isEnabled());
}

TEST_F(Idle, TheEditMenuOpenedFromTheMenuBarActsOnTheEditor)
{
    Start();
    Open(0);
    FocusEditor();
    frm->SourceFile->selectAll();
    // widgetForAction returns the tool button the menu bar shows for the Edit submenu; the test
    // stops early if the bar shows none.
    auto* editButton = qobject_cast<QToolButton*>(frm->Menu->widgetForAction(frm->TBSubmenuItem3->menuAction()));
    ASSERT_NE(editButton, nullptr);
    bool shown = false;
    QStringList enabled;
    // Runs inside the menu's own loop, while it is up.
    QTimer::singleShot(0, frm.get(), [&] {
        // Visibility is recorded here because the menu is closed again at the end of this
        // callback.
        shown = frm->TBSubmenuItem3->isVisible();
        // Some window managers hand the keyboard to the open menu.
        frm->TBSubmenuItem3->setFocus(Qt::PopupFocusReason);
        // The case under test: the rules run while the open menu holds the focus and must still
        // treat the editor as the target.
        frm->ApplicationEvents1Idle();
        for (QAction* a : {frm->CutMenu, frm->CopyMenu, frm->PasteMenu, frm->FindMenu})
            if (a->isEnabled())
                enabled << a->objectName();
        // Copy is triggered from the open menu. The clipboard check below shows it copied the
        // editor's selection, with the file's \r\n held as \n.
        frm->CopyMenu->trigger();
        // Closing the menu ends its loop so the test can go on.
        frm->TBSubmenuItem3->close();
    });
    const QPoint at = editButton->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, editButton->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The press alone pops the menu up, and the zero-delay timer above fires while the menu is
    // open.
    QApplication::sendEvent(editButton, &press);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown);
    EXPECT_EQ(enabled, (QStringList{"CutMenu", "CopyMenu", "PasteMenu", "FindMenu"}));
    EXPECT_EQ(QApplication::clipboard()->text(), "int a;\nint b;");
    // Once the menu closes, the keyboard focus is back in the editor.
    EXPECT_EQ(frm->focusWidget(), frm->SourceFile);
}

// Rearrange commands that the rules disable at one entry do not end the mode: the action stays
// checked, RearrangeMode stays true, and opening an entry is still refused.
TEST_F(Idle, RearrangeModeOutlivesItsDisabledCommands)
{
    Start();
    // Made checkable here so the test can see whether the idle rules uncheck it.
    frm->Rearange->setCheckable(true);
    frm->Rearange->setChecked(true);
    RearrangeMode = true;
    frm->ListView1->topLevelItem(0)->Delete();
    frm->ListView1->topLevelItem(0)->Delete();
    frm->ApplicationEvents1Idle();
    EXPECT_FALSE(frm->Rearange->isEnabled());
    EXPECT_TRUE(frm->Rearange->isChecked());
    EXPECT_TRUE(RearrangeMode);
    Open(0);
    EXPECT_EQ(frm->FileLabel->text(), "");
}

// The idle handler installed as ApplicationEvents1's OnIdle runs once the event loop has nothing
// else to do, with no call from the test; wrapping it counts its runs over 400 ms.
TEST_F(Idle, RunsByItselfOnceTheQueueIsEmptyAndThenWaits)
{
    Start();
    int runs = 0;
    // The installed handler is kept so the wrapper can still apply the real rules.
    const std::function<void()> rules = frm->ApplicationEvents1->OnIdle;
    ASSERT_TRUE(rules);
    frm->ApplicationEvents1->OnIdle = [&] {
        ++runs;
        rules();
    };
    // A state change whose result only the idle rules put into the status panel.
    frm->ChangeCoffer->setCurrentIndex(-1);
    QEventLoop loop;
    // The timer ends the local loop after 400 ms; this is the window in which runs are counted.
    QTimer::singleShot(400, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(frm->StatusBar->PanelText(1), " There are no active coffers.");
    EXPECT_GE(runs, 1);
    // A rule that caused events each run would run the handler thousands of times here.
    EXPECT_LE(runs, 10);
}

using ViewCommands = EditorFixture;

// ViewTools toggles the Tools bar both through its action and through ViewToolsClick; FocusBrowser
// and FocusCoffer work as a pair that switches TabPages.
TEST_F(ViewCommands, ToggleTheToolBarAndThePages)
{
    Start();
    frm->ApplicationEvents1Idle();
    ASSERT_TRUE(frm->ViewTools->isChecked());
    frm->ViewTools->trigger();
    EXPECT_FALSE(frm->ViewTools->isChecked());
    // isVisibleTo checks whether the bar itself is shown within the window, whether or not the
    // window is on screen.
    EXPECT_FALSE(frm->Tools->isVisibleTo(frm.get()));
    frm->ViewTools->trigger();
    EXPECT_TRUE(frm->ViewTools->isChecked());
    EXPECT_TRUE(frm->Tools->isVisibleTo(frm.get()));
    // Calling the handler directly has the same effect as triggering the action.
    frm->ViewToolsClick();
    EXPECT_FALSE(frm->ViewTools->isChecked());
    EXPECT_FALSE(frm->Tools->isVisibleTo(frm.get()));

    frm->FocusBrowser->trigger();
    EXPECT_EQ(frm->TabPages->currentWidget(), frm->BrowserTab);
    EXPECT_TRUE(frm->FocusBrowser->isChecked());
    EXPECT_FALSE(frm->FocusCoffer->isChecked());
    frm->FocusCoffer->trigger();
    EXPECT_EQ(frm->TabPages->currentWidget(), frm->CofferTab);
    EXPECT_TRUE(frm->FocusCoffer->isChecked());
    EXPECT_FALSE(frm->FocusBrowser->isChecked());
    // A second click on the checked toggle keeps it checked.
    frm->FocusCoffer->trigger();
    EXPECT_TRUE(frm->FocusCoffer->isChecked());
}

// The close button on a floating Tools bar's caption hides the bar, and after an idle run
// ViewTools is unchecked; the hidden state is saved at close as VisToolbar=0.
TEST_F(ViewCommands, AFloatingToolBarClosedByItsCaptionUnchecksTools)
{
    Start();
    frm->Tools->SetFloating(true);
    QCoreApplication::processEvents();
    // The caption parts are found by object name once the bar floats.
    const auto* title = frm->Tools->findChild<QLabel*>("FloatingTitle");
    auto* close = frm->Tools->findChild<QToolButton*>("FloatingClose");
    ASSERT_TRUE(title && close);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), "Tools");
    ASSERT_TRUE(close->isVisible());

    close->click();
    frm->ApplicationEvents1Idle();
    EXPECT_FALSE(frm->Tools->isVisible());
    EXPECT_FALSE(frm->ViewTools->isChecked());

    // Checked again, it floats where it was, its caption with it.
    frm->ViewTools->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(frm->Tools->isVisible());
    EXPECT_TRUE(frm->Tools->isFloating());
    EXPECT_TRUE(title->isVisible());
    // Hidden again before closing, so the saved setting records a hidden toolbar.
    close->click();

    ASSERT_TRUE(Close());
    // The settings file is written with Windows line endings.
    EXPECT_TRUE(dir.read("snippary.ini").contains("VisToolbar=0\r\n"));
}

// The floating main menu bar shows the caption "Main Menu", but its close button stays hidden and
// close() returns false, so nothing can hide it.
TEST_F(ViewCommands, TheFloatingMenuBarHasACaptionButNoCloseButton)
{
    Start();
    frm->Menu->SetFloating(true);
    QCoreApplication::processEvents();
    const auto* title = frm->Menu->findChild<QLabel*>("FloatingTitle");
    const auto* close = frm->Menu->findChild<QToolButton*>("FloatingClose");
    ASSERT_TRUE(title && close);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), "Main Menu");
    EXPECT_FALSE(close->isVisible());
    EXPECT_FALSE(frm->Menu->close()) << "nothing hides the menu bar";
    EXPECT_TRUE(frm->Menu->isVisible());
}

// The popup's aboutToShow handler enables Delete and Rename only while an entry is selected;
// NewItem1, disabled first, ends disabled in both cases.
TEST_F(ViewCommands, PopupEnablesItsItemCommandsByTheSelection)
{
    Start();
    frm->NewItem1->setEnabled(false);
    Select(-1);
    // Emitting the signal runs the handler without showing the menu.
    emit frm->PopupMenu1->aboutToShow();
    EXPECT_FALSE(frm->DeleteCI->isEnabled());
    EXPECT_FALSE(frm->RenameCI->isEnabled());
    EXPECT_FALSE(frm->NewItem1->isEnabled());
    Select(0);
    emit frm->PopupMenu1->aboutToShow();
    EXPECT_TRUE(frm->DeleteCI->isEnabled());
    EXPECT_TRUE(frm->RenameCI->isEnabled());
    EXPECT_FALSE(frm->NewItem1->isEnabled());
}

// Resizing the list to 257 pixels wide gives a first column of 251.
TEST_F(ViewCommands, ListColumnFollowsTheListsWidth)
{
    Start();
    frm->ListView1->resize(257, 120);
    EXPECT_EQ(frm->ListView1->columnWidth(0), 251);
}
