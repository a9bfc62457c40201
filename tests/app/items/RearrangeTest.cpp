/*
 * Tests rearrange mode of the entry list, starting from the fixture's coffer with entries A to D.
 * Three checkable commands share one mode, kept in step with the global RearrangeMode. In that
 * mode a click picks up the selected entry and the next release drops it, moving it before the
 * entry under the point and rewriting the index with CR LF breaks, after which no entry is
 * selected. The tests also cover drops that are refused or cancelled with Escape, and drag-over
 * handling that accepts only the list and scrolls it near its edges.
 */
#include "CofferData.h"
#include "ItemsFixture.h"

#include <QFontInfo>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace itemstest {
namespace {

class Rearrange : public ItemsFixture {
protected:
    QWidget* Viewport() const { return frm->ListView1->viewport(); }
    // True only when the three actions and the global flag all equal on, so one command that falls
    // out of step fails the check.
    bool Checks(bool on) const
    {
        return frm->Rearange->isChecked() == on && frm->RearangeBtn->isChecked() == on
               && frm->RearangePopup->isChecked() == on && RearrangeMode == on;
    }
};

TEST_F(Rearrange, EachCommandTogglesTheOneMode)
{
    EXPECT_TRUE(Checks(false));
    frm->RearangeClick();
    EXPECT_TRUE(Checks(true));
    frm->RearangeBtnClick();
    EXPECT_TRUE(Checks(false));
    frm->RearangePopupClick();
    EXPECT_TRUE(Checks(true));
    // Triggered as the user does, a checkable action's own flip does not count twice.
    frm->Rearange->trigger();
    EXPECT_TRUE(Checks(false));
    frm->RearangeBtn->trigger();
    EXPECT_TRUE(Checks(true));
    frm->RearangePopup->trigger();
    EXPECT_TRUE(Checks(false));
}

TEST_F(Rearrange, DropMovesTheSelectedEntryBeforeTheTarget)
{
    struct Case {
        int from, onto;
        QList<const char*> order;
    };
    // For example {3, 1} takes D out and puts it before B, which gives A D B C. {1, 1} drops B
    // onto itself, so the order stays the same but the index is still rewritten in the saved form.
    const std::vector<Case> cases = {
        {0, 2, {"B", "A", "C", "D"}},
        {3, 1, {"A", "D", "B", "C"}},
        {1, 1, {"A", "B", "C", "D"}},
        {3, 0, {"D", "A", "B", "C"}},
    };
    for (const Case& c : cases) {
        // Rewrites the index file and reloads it, so each case starts again from A B C D with lone
        // LF breaks.
        dir.write("Tools.cdb", kOriginalIndex);
        frm->LoadCofferData("Tools.cdb");
        Select(c.from);
        const QPoint at = CentreOf(c.onto);
        frm->ListView1DragDrop(frm->ListView1, at.x(), at.y());
        EXPECT_EQ(Index(), SavedIndex(c.order)) << c.from << " onto " << c.onto;
        EXPECT_EQ(frm->SelectedEntry(), nullptr);
        // The moved entry keeps all its fields.
        const QString moved = QString(QLatin1Char("ABCD"[c.from]));
        const int now = int(Titles().indexOf(moved));
        EXPECT_EQ(frm->ListView1->topLevelItem(now)->text(kItemPath), "coffers\\Tools\\" + moved + ".cci");
        EXPECT_EQ(frm->ListView1->topLevelItem(now)->text(kAuthor), "au" + moved);
    }
}

TEST_F(Rearrange, DropOutsideAnyEntryOrWithoutSelectionMovesNothingButRewritesTheIndex)
{
    // A point two pixels above the viewport's lower edge, below the last row, where EntryAt finds
    // no entry. A drop there moves nothing, yet the index is rewritten with CR LF.
    const QPoint below(CentreOf(3).x(), Viewport()->height() - 2);
    ASSERT_EQ(frm->ListView1->EntryAt(below.x(), below.y()), nullptr);
    Select(0);
    frm->ListView1DragDrop(frm->ListView1, below.x(), below.y());
    EXPECT_EQ(Index(), SavedIndex({"A", "B", "C", "D"}));
    EXPECT_EQ(frm->SelectedEntry(), nullptr);

    dir.write("Tools.cdb", kOriginalIndex);
    // Without a selection, a drop onto B moves nothing but still rewrites the index.
    Select(-1);
    frm->ListView1DragDrop(frm->ListView1, CentreOf(1).x(), CentreOf(1).y());
    EXPECT_EQ(Index(), SavedIndex({"A", "B", "C", "D"}));
}

TEST_F(Rearrange, ClickPicksUpAndTheNextReleaseDropsThroughRealMouseEvents)
{
    // Outside rearrange mode a click only selects.
    Click(Viewport(), CentreOf(0));
    EXPECT_FALSE(platform::Dragging());

    frm->RearangeBtn->trigger();
    // In rearrange mode the press selects A, and the click starts the drag with the list as its
    // source.
    Click(Viewport(), CentreOf(0)); // picks up A
    ASSERT_TRUE(platform::Dragging());
    EXPECT_EQ(platform::DragSource(), frm->ListView1);
    EXPECT_EQ(frm->SelectedEntry()->text(0), "A");

    Move(Viewport(), CentreOf(1));
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::DragMoveCursor);
    // Over the status bar the drag is refused and the cursor turns to the forbidden shape; moving
    // back over the list restores the move cursor.
    Move(frm->StatusBar, QPoint(5, 5)); // the window's own area refuses
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
    Move(Viewport(), CentreOf(2));
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::DragMoveCursor);

    // Dropping A onto C puts A before C, giving B A C D, and removes the override cursor.
    Click(Viewport(), CentreOf(2)); // the press changes no selection, the release drops onto C
    EXPECT_FALSE(platform::Dragging());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Titles(), (QStringList{"B", "A", "C", "D"}));
    EXPECT_EQ(Index(), SavedIndex({"B", "A", "C", "D"}));
    EXPECT_EQ(frm->SelectedEntry(), nullptr);
}

TEST_F(Rearrange, DropOnARefusingControlOrEscapeEndsTheDragWithoutEffect)
{
    frm->RearangeClick();
    Click(Viewport(), CentreOf(3));
    ASSERT_TRUE(platform::Dragging());
    // A release over the status bar, which refuses, ends the drag without changing the order or
    // the index file.
    Click(frm->StatusBar, QPoint(5, 5));
    EXPECT_FALSE(platform::Dragging());
    EXPECT_EQ(Titles(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(Index(), kOriginalIndex);

    Click(Viewport(), CentreOf(3));
    ASSERT_TRUE(platform::Dragging());
    Key(frm->ListView1, Qt::Key_Escape);
    EXPECT_FALSE(platform::Dragging());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The next click is an ordinary click again: it picks up anew.
    Click(Viewport(), CentreOf(1));
    EXPECT_TRUE(platform::Dragging());
    EXPECT_EQ(frm->SelectedEntry()->text(0), "B");
    EXPECT_EQ(Index(), kOriginalIndex);
}

TEST_F(Rearrange, DragOverAcceptsOnlyTheListAndScrollsOneLineNearTheEdges)
{
    // Two hundred extra rows give the list a scroll range, so it can scroll both up and down from
    // position 2.
    for (int i = 0; i < 200; ++i)
        frm->ListView1->AddEntry(QStringList{QString::number(i), "a", "C", "1/1/01", "p"});
    QCoreApplication::processEvents(); // lays out the rows and sets the scroll range
    QScrollBar* bar = frm->ListView1->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 3);
    bar->setValue(2);
    const int height = frm->ListView1->height();
    // The font's pixel size is used as the height of the band at the lower edge in which a
    // drag-over scrolls.
    const int text = QFontInfo(frm->ListView1->font()).pixelSize();

    bool accept = false;
    // A drag-over from the list in the middle of the list is accepted and does not scroll; the
    // same point with the status bar as source is refused.
    frm->ListView1DragOver(frm->ListView1, 5, height / 2, accept);
    EXPECT_TRUE(accept);
    EXPECT_EQ(bar->value(), 2);
    frm->ListView1DragOver(frm->StatusBar, 5, height / 2, accept);
    EXPECT_FALSE(accept);

    // One pixel above the lower band nothing moves, and at height - text the list scrolls down one
    // line (2 to 3). y 0 scrolls back up to 2, while y 1 does not scroll.
    frm->ListView1DragOver(frm->ListView1, 5, height - text - 1, accept);
    EXPECT_EQ(bar->value(), 2);
    frm->ListView1DragOver(frm->ListView1, 5, height - text, accept);
    EXPECT_EQ(bar->value(), 3);
    frm->ListView1DragOver(frm->ListView1, 5, 0, accept);
    EXPECT_EQ(bar->value(), 2);
    frm->ListView1DragOver(frm->ListView1, 5, 1, accept);
    EXPECT_EQ(bar->value(), 2);

    accept = true;
    // A drag over the form 4 pixels above the list is refused yet still scrolls up one line (2 to
    // 1), and 50 pixels below the list it scrolls down one line (1 to 2).
    frm->FormDragOver(frm->ListView1, 5, -4, accept);
    EXPECT_FALSE(accept);
    EXPECT_EQ(bar->value(), 1);
    frm->FormDragOver(frm->ListView1, 5, height + 50, accept);
    EXPECT_EQ(bar->value(), 2);
}

} // namespace
} // namespace itemstest
