/*
 * Picking a coffer in either selector loads that coffer's index into the item list and moves the
 * other selector to the same position. Setting an index from code loads nothing. When a picked
 * coffer's index is missing, a warning appears, the entry is dropped from both selectors, and
 * coffers.lst is rewritten only at close.
 */
#include "CofferFixture.h"

#include <QFile>
#include <gtest/gtest.h>

using testsupport::CofferFixture;
using testsupport::MessageScript;

namespace {

class SwitchCoffer : public CofferFixture {
protected:
    void SetUp() override { WriteCoffers({{"A", {"a1"}}, {"B", {"b1"}}, {"C", {"c1", "c2"}}}); }
    // setCurrentIndex alone loads nothing, so the activation a user's pick sends is emitted as
    // well.
    void Pick(QComboBox* box, int index) const
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
};

} // namespace

TEST_F(SwitchCoffer, PickLoadsTheCofferAndTheOtherSelectorFollows)
{
    Start();
    Pick(frm->ChangeCoffer, 2);
    EXPECT_EQ(frm->ListView1->topLevelItemCount(), 2);
    ExpectSelectorsInStep({"A", "B", "C"}, 2);
    Pick(frm->WelcomeCoffer, 1);
    EXPECT_EQ(Entries(), QStringList{"b1~x~C~1/1/01~coffers\\B\\b1.cci"});
    ExpectSelectorsInStep({"A", "B", "C"}, 1);
}

TEST_F(SwitchCoffer, SelectionSetByCodeLoadsNothing)
{
    Start();
    frm->ChangeCoffer->setCurrentIndex(2);
    frm->WelcomeCoffer->setCurrentIndex(1);
    EXPECT_EQ(Entries(), QStringList{"a1~x~C~1/1/01~coffers\\A\\a1.cci"});
}

// Picking B after its index is deleted leaves the items from A on show, and neither selector on a
// coffer.
TEST_F(SwitchCoffer, MissingIndexDropsTheEntryFromBothSelectorsOnly)
{
    Start();
    ASSERT_TRUE(QFile::remove(dir.file("B.cdb")));
    MessageScript messages;
    messages.answer(platform::mbOK);
    Pick(frm->ChangeCoffer, 1);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text,
              QStringLiteral("Coffer cannot be loaded. It will be removed from the program's reference."));
    EXPECT_EQ(messages.last().caption, QStringLiteral("Coffer Not Found"));
    EXPECT_EQ(messages.last().icon, platform::MsgIcon::Warning);

    ExpectSelectorsInStep({"A", "C"}, -1);
    EXPECT_TRUE(frm->ChangeCoffer->currentText().isEmpty());
    // The items shown before stay, and nothing is written until the close.
    EXPECT_EQ(Entries(), QStringList{"a1~x~C~1/1/01~coffers\\A\\a1.cci"});
    EXPECT_EQ(dir.read("coffers.lst"), QByteArray("A\r\nB\r\nC\r\n"));

    // The welcome selector's position means the same coffer as ChangeCoffer's.
    Pick(frm->WelcomeCoffer, 1);
    EXPECT_EQ(frm->ChangeCoffer->currentText(), QStringLiteral("C"));
    EXPECT_EQ(frm->ListView1->topLevelItemCount(), 2);
    ExpectSelectorsInStep({"A", "C"}, 1);

    ASSERT_TRUE(Close());
    EXPECT_EQ(dir.read("coffers.lst"), QByteArray("A\r\nC\r\n"));
}
