#include "ItemsFixture.h"

#include <gtest/gtest.h>

using testsupport::MessageScript;

namespace itemstest {
namespace {

class Delete : public ItemsFixture {};

TEST_F(Delete, PopupAsksAndNoChangesNothing)
{
    Select(1);
    {
        MessageScript boxes;
        boxes.answer(platform::mbNo);
        frm->DeleteCI->trigger();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().caption, "Really Delete");
    }
    EXPECT_EQ(Titles(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(Index(), kOriginalIndex); // not even rewritten
    {
        MessageScript boxes;
        boxes.answer(platform::mbYes);
        frm->DeleteCI->trigger();
    }
    EXPECT_EQ(Titles(), (QStringList{"A", "C", "D"}));
    EXPECT_EQ(Index(), SavedIndex({"A", "C", "D"}));
    EXPECT_EQ(dir.read("coffers/Tools/B.cci"), QByteArray("code of B"));
}

TEST_F(Delete, PopupWithoutSelectionDoesNothing)
{
    Select(-1);
    frm->DeleteCIClick(); // a box here would fail the test
    EXPECT_EQ(Index(), kOriginalIndex);
}

TEST_F(Delete, TypedFullStopDeletesAtOnceOtherCharactersDoNot)
{
    Select(2);
    Key(frm->ListView1, Qt::Key_Comma, ",");
    Key(frm->ListView1, Qt::Key_X, "x");
    EXPECT_EQ(Index(), kOriginalIndex);
    Key(frm->ListView1, Qt::Key_Period, "."); // no question: an unexpected box fails the test
    EXPECT_EQ(Titles(), (QStringList{"A", "B", "D"}));
    EXPECT_EQ(Index(), SavedIndex({"A", "B", "D"}));
    EXPECT_TRUE(dir.exists("coffers/Tools/C.cci"));

    Select(-1);
    frm->ListView1KeyPress(QLatin1Char('.'));
    EXPECT_EQ(Titles(), (QStringList{"A", "B", "D"}));
}

// Type-ahead or a slip of the finger: each delete leaves no entry selected, so only the first
// full stop of a run deletes, and a title starting with one is not picked up by it either.
TEST_F(Delete, OnlyTheFirstOfSeveralFullStopsDeletes)
{
    frm->ListView1->topLevelItem(3)->setText(0, ".D");
    Select(1);
    for (int i = 0; i < 3; ++i)
        Key(frm->ListView1, Qt::Key_Period, ".");
    EXPECT_EQ(Titles(), (QStringList{"A", "C", ".D"}));
    EXPECT_EQ(frm->SelectedEntry(), nullptr);
}

TEST_F(Delete, DeleteKeyLeavesNoEntrySelected)
{
    Select(1);
    MessageScript boxes;
    boxes.answer(platform::mbYes);
    Key(frm->ListView1, Qt::Key_Delete);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(Titles(), (QStringList{"A", "C", "D"}));
    EXPECT_EQ(frm->SelectedEntry(), nullptr);
    Key(frm->ListView1, Qt::Key_Delete); // no entry, no question: a box here fails the test
    EXPECT_EQ(Titles(), (QStringList{"A", "C", "D"}));
}

// No entry is selected after a delete, yet the arrow keys go on from the deleted entry's place (the
// next entry, or the new last one), not from the top; a following confirmed Delete takes the entry
// they reach.
TEST_F(Delete, ArrowKeysGoOnFromTheDeletedEntrysPlace)
{
    struct Case {
        int row;
        Qt::Key arrow;
        QStringList left;
    } cases[] = {
        {3, Qt::Key_Up, {"A", "C"}},
        {1, Qt::Key_Up, {"C", "D"}},
        {1, Qt::Key_Down, {"A", "C"}},
        {0, Qt::Key_Down, {"B", "D"}},
    };
    for (const bool fullStop : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (fullStop ? "full stop" : "Delete key") << ", row " << c.row);
            frm.reset();
            dir.write("Tools.cdb", kOriginalIndex);
            Start();
            Select(c.row);
            MessageScript boxes;
            boxes.answer(platform::mbYes);
            if (!fullStop)
                boxes.answer(platform::mbYes);
            if (fullStop)
                Key(frm->ListView1, Qt::Key_Period, ".");
            else
                Key(frm->ListView1, Qt::Key_Delete);
            EXPECT_EQ(frm->SelectedEntry(), nullptr);
            Key(frm->ListView1, c.arrow);
            Key(frm->ListView1, Qt::Key_Delete);
            EXPECT_EQ(boxes.count(), fullStop ? 1 : 2);
            EXPECT_EQ(Titles(), c.left);
        }
    }
}

TEST_F(Delete, WithoutActiveCofferListChangesButNoFileIsWritten)
{
    frm->ChangeCoffer->setCurrentIndex(-1);
    ASSERT_TRUE(frm->ChangeCoffer->currentText().isEmpty());
    Select(0);
    frm->ListView1KeyPress(QLatin1Char('.'));
    EXPECT_EQ(Titles(), (QStringList{"B", "C", "D"}));
    EXPECT_FALSE(dir.exists(".cdb"));
    EXPECT_EQ(Index(), kOriginalIndex);
}

} // namespace
} // namespace itemstest
