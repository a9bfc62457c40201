/*
 * Tests the rename bar of the items list: opening it on the selected entry, the 30-character
 * typing limit, the checks that refuse a title and keep the bar open, and what an accepted rename
 * writes to the coffer index. The tests expect the fixture's titles to start as A, B, C and D, and
 * they compare Titles() and Index() with kOriginalIndex or with rebuilt index lines. Message boxes
 * are answered in advance through a MessageScript, which must exist before the click that shows a
 * box. Each test then checks the box's count, caption, icon and buttons. Cancelling through
 * SpeedButton4 closes the bar, so a loop can open it again in the next round.
 */
#include "ItemsFixture.h"

#include <gtest/gtest.h>

using testsupport::MessageScript;

namespace itemstest {
namespace {

// Adds two helpers to the items fixture, so that every test opens the bar the same way and checks
// its open state in one call.
class Rename : public ItemsFixture {
protected:
    // Opens the bar on an entry and types a title.
    void OpenBar(int row, const QString& typed)
    {
        Select(row);
        // Triggers the action rather than calling its handler, so the path a menu click takes is
        // the one tested; the title set next replaces the one the bar was filled with.
        frm->RenameCI->trigger();
        frm->RenameIt->setText(typed);
    }
    // Open means both halves of the state: the rename window is shown and the list is disabled. A
    // bar that closes without enabling the list again fails this check, and so does the reverse.
    bool BarOpen() const { return !frm->RenameWin->isHidden() && !frm->ListView1->isEnabled(); }
};

TEST_F(Rename, BarOpensWithTheTitleAndDisablesTheList)
{
    Select(2);
    frm->RenameCIClick();
    EXPECT_TRUE(BarOpen());
    // Row 2 is the third entry, so the bar is filled with its title C.
    EXPECT_EQ(frm->RenameIt->text(), "C");
    EXPECT_EQ(QApplication::focusWidget(), frm->RenameIt);
    // Typing stops at 30 characters.
    frm->RenameIt->clear();
    // Forty key presses are ten more than the limit, so the surplus is dropped and the first
    // thirty characters stay.
    for (int i = 0; i < 40; ++i)
        Key(frm->RenameIt, Qt::Key_X, "x");
    EXPECT_EQ(frm->RenameIt->text(), QString(30, QLatin1Char('x')));
}

TEST_F(Rename, LongerTitleFromTheAddDialogIsShownWhole)
{
    const QString longTitle(45, QLatin1Char('L'));
    // The 45-character title is written straight into the list item, longer than the bar's limit
    // of 30.
    frm->ListView1->topLevelItem(0)->setText(0, longTitle);
    Select(0);
    frm->RenameCIClick();
    EXPECT_EQ(frm->RenameIt->text(), longTitle);
    // After cancelling, the limit is 30 again, whatever length the bar showed while it was open.
    frm->SpeedButton4Click();
    EXPECT_EQ(frm->RenameIt->maxLength(), 30);
}

// The longer old title shows whole, but typing never takes the field past 30 characters.
TEST_F(Rename, TypingStopsAtThirtyCharactersAfterALongerOldTitle)
{
    const QString longTitle(45, QLatin1Char('L'));
    frm->ListView1->topLevelItem(0)->setText(0, longTitle);
    Select(0);
    frm->RenameCIClick();
    // Moves the caret to the end without selecting, so the next key appends.
    frm->RenameIt->end(false);
    Key(frm->RenameIt, Qt::Key_X, "x");
    // At 45 characters, one more x is refused and the text is unchanged.
    EXPECT_EQ(frm->RenameIt->text(), longTitle);
    for (int i = 0; i < 20; ++i)
        Key(frm->RenameIt, Qt::Key_Backspace);
    for (int i = 0; i < 10; ++i)
        Key(frm->RenameIt, Qt::Key_X, "x");
    // Twenty backspaces leave 25 L. Of the ten x typed, only five fit before the field reaches 30,
    // so the result is 25 L followed by 5 x.
    EXPECT_EQ(frm->RenameIt->text(), QString(25, QLatin1Char('L')) + QString(5, QLatin1Char('x')));
}

TEST_F(Rename, AfterARenameFromTheKeyboardTheListHasTheFocus)
{
    Select(1);
    frm->RenameCI->trigger();
    // The keyboard path depends on the edit having the focus, so the test stops here if it does
    // not.
    ASSERT_EQ(QApplication::focusWidget(), frm->RenameIt);
    frm->RenameIt->setText("New");
    Key(frm->RenameIt, Qt::Key_Return);
    EXPECT_EQ(Titles(), (QStringList{"A", "New", "C", "D"}));
    // After Return renames, the focus goes back to the list rather than staying on the closed bar.
    EXPECT_EQ(QApplication::focusWidget(), frm->ListView1);
}

TEST_F(Rename, StoresAtMostThirtyCharactersWhateverTheOldTitle)
{
    frm->ListView1->topLevelItem(0)->setText(0, QString(45, QLatin1Char('L')));
    // Saves the index first, so that before holds the 45-character title; a refused rename must
    // leave these bytes untouched.
    frm->SaveCofferIndex();
    const QByteArray before = Index();
    // 45, the old title's own length, and 31, one over the limit, are both refused: the limit is
    // 30 whatever the entry already holds.
    for (const int length : {45, 31}) {
        OpenBar(0, QString(length, QLatin1Char('M')));
        MessageScript boxes;
        boxes.answer(platform::mbOK);
        frm->DoRenameClick();
        // One OK answer is queued per round, and the count proves that exactly one box was shown.
        ASSERT_EQ(boxes.count(), 1) << length;
        EXPECT_EQ(boxes.last().caption, "Invalid Name");
        EXPECT_TRUE(BarOpen());
        EXPECT_EQ(Index(), before);
        // Closes the bar, so the next round's OpenBar starts from a closed bar.
        frm->SpeedButton4Click();
    }
    // Exactly 30 characters is accepted and becomes the first title.
    OpenBar(0, QString(30, QLatin1Char('M')));
    frm->DoRenameClick();
    EXPECT_EQ(Titles().first(), QString(30, QLatin1Char('M')));
}

TEST_F(Rename, DuplicateTitlesAreRefusedAndTheBarStaysOpen)
{
    // B is the entry's own title, b and d differ from existing titles only in case, and C belongs
    // to another entry. All four are refused, so the check ignores case and also compares against
    // the entry being renamed.
    for (const QString typed : {"B", "b", "C", "d"}) {
        OpenBar(1, typed);
        MessageScript boxes;
        boxes.answer(platform::mbOK);
        frm->DoRenameClick();
        ASSERT_EQ(boxes.count(), 1) << typed.toStdString();
        EXPECT_EQ(boxes.last().text, "An item in the coffer already exists with the name \"" + typed + "\".");
        EXPECT_EQ(boxes.last().caption, "Already Exists");
        EXPECT_EQ(boxes.last().icon, platform::MsgIcon::Warning);
        EXPECT_EQ(boxes.last().buttons, platform::mbOK);
        EXPECT_TRUE(BarOpen());
        // The typed text stays in the field, so it can be corrected without typing it again.
        EXPECT_EQ(frm->RenameIt->text(), typed);
        EXPECT_EQ(Titles(), (QStringList{"A", "B", "C", "D"}));
        EXPECT_EQ(Index(), kOriginalIndex);
        // Closes the bar through the real button between rounds.
        frm->SpeedButton4->click();
    }
}

TEST_F(Rename, TitlesAnIndexLineCannotHoldAreRefused)
{
    // An empty title, and one holding ~, which separates the fields of an index line (see the line
    // checked in the next test).
    for (const QString typed : {"", "x~y"}) {
        OpenBar(1, typed);
        MessageScript boxes;
        boxes.answer(platform::mbOK);
        frm->DoRenameClick();
        ASSERT_EQ(boxes.count(), 1) << typed.toStdString();
        EXPECT_EQ(boxes.last().caption, "Invalid Name");
        EXPECT_EQ(boxes.last().icon, platform::MsgIcon::Warning);
        EXPECT_TRUE(BarOpen());
        EXPECT_EQ(Index(), kOriginalIndex);
        frm->SpeedButton4Click();
    }
}

TEST_F(Rename, NewTitleRewritesIndexKeepsPathAndFollowsTheOpenItemInTheTitlePanelOnly)
{
    // B is the open item, as opening leaves the title panel and the caption.
    frm->TitleLabel->setText(" B");
    frm->setWindowTitle("Snippary [B]");
    OpenBar(1, "Bee sort");
    // Enter typed into the field renames, as Return does in the keyboard test above.
    Key(frm->RenameIt, Qt::Key_Return, "\r"); // Enter renames
    EXPECT_FALSE(BarOpen());
    EXPECT_TRUE(frm->RenameWin->isHidden());
    EXPECT_TRUE(frm->ListView1->isEnabled());
    EXPECT_TRUE(frm->RenameIt->text().isEmpty());
    // Only B's line changes, and only its title field; the path still names B.cci, and every line
    // ends with CR LF.
    EXPECT_EQ(Index(), Line("A") + "\r\n" + "Bee sort~auB~C~1/1/01~coffers\\Tools\\B.cci\r\n" + Line("C") + "\r\n"
                           + Line("D") + "\r\n");
    EXPECT_EQ(dir.read("coffers/Tools/B.cci"), QByteArray("code of B"));
    // The item's file keeps its name; only the index line changes.
    EXPECT_FALSE(dir.exists("coffers/Tools/Bee sort.cci"));
    EXPECT_EQ(frm->TitleLabel->text(), " Bee sort");
    // The window caption still shows the old title.
    EXPECT_EQ(frm->windowTitle(), "Snippary [B]");

    // Renaming an entry that is not open leaves the title panel alone.
    OpenBar(0, "Ay");
    // Renames through the button's click signal rather than its handler.
    frm->DoRename->click();
    EXPECT_EQ(Titles(), (QStringList{"Ay", "Bee sort", "C", "D"}));
    EXPECT_EQ(frm->TitleLabel->text(), " Bee sort");
}

TEST_F(Rename, EscapeDoesNothingAndCancelClosesWithoutRenaming)
{
    OpenBar(3, "Dee");
    // Escape is not a cancel key here: the bar stays open and keeps the typed text.
    Key(frm->RenameIt, Qt::Key_Escape);
    EXPECT_TRUE(BarOpen());
    EXPECT_EQ(frm->RenameIt->text(), "Dee");
    frm->SpeedButton4->click();
    EXPECT_FALSE(BarOpen());
    // Cancel closes the bar, enables the list again and empties the field, leaving the titles and
    // the index as they were.
    EXPECT_TRUE(frm->RenameIt->text().isEmpty());
    EXPECT_EQ(Titles(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(Index(), kOriginalIndex);
}

TEST_F(Rename, EntryGoneMeanwhileClosesTheBarAndChangesNothing)
{
    OpenBar(1, "Bee");
    frm->ListView1->clearSelection(); // as a reload of the list leaves it
    frm->DoRenameClick();             // no box
    // With no selected entry there is nothing to rename, so the handler only closes the bar.
    EXPECT_FALSE(BarOpen());
    EXPECT_TRUE(frm->ListView1->isEnabled());
    EXPECT_EQ(Titles(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(Index(), kOriginalIndex);
}

TEST_F(Rename, WithoutActiveCofferNoFileIsWritten)
{
    // Index -1 leaves the coffer box with no current coffer.
    frm->ChangeCoffer->setCurrentIndex(-1);
    OpenBar(1, "Bee");
    frm->DoRenameClick();
    // The list still takes the new title, but no index file is written, neither a new one nor the
    // existing one.
    EXPECT_EQ(Titles(), (QStringList{"A", "Bee", "C", "D"}));
    EXPECT_FALSE(dir.exists(".cdb"));
    EXPECT_EQ(Index(), kOriginalIndex);
}

} // namespace
} // namespace itemstest
