// Deleting and rearranging seen from the editor pane: opening and saving items.
#include "ItemsFixture.h"

#include <gtest/gtest.h>

namespace itemstest {
namespace {

class WithEditor : public ItemsFixture {};

TEST_F(WithEditor, DeletingTheOpenItemKeepsItInTheEditorAndSaveStillWritesItsFile)
{
    Select(1);
    frm->ListView1DblClick();
    ASSERT_EQ(frm->FileLabel->text(), "coffers\\Tools\\B.cci");
    frm->ListView1KeyPress(QLatin1Char('.'));
    EXPECT_EQ(Titles(), (QStringList{"A", "C", "D"}));
    EXPECT_EQ(frm->FileLabel->text(), "coffers\\Tools\\B.cci");
    EXPECT_EQ(frm->TitleLabel->text(), " B");
    EXPECT_EQ(frm->SourceFile->toPlainText(), "code of B");
    frm->SourceFile->setPlainText("edited B");
    frm->SaveMenuClick();
    EXPECT_EQ(dir.read("coffers/Tools/B.cci"), QByteArray("edited B"));
    EXPECT_EQ(Index(), SavedIndex({"A", "C", "D"}));
}

TEST_F(WithEditor, RearrangeModeStaysOnBelowTwoEntriesAndOpeningStaysRefused)
{
    frm->RearangeClick();
    for (int n = 0; n < 3; ++n) {
        Select(0);
        frm->ListView1KeyPress(QLatin1Char('.'));
    }
    ASSERT_EQ(Titles(), QStringList{"D"});
    frm->ApplicationEvents1Idle();
    EXPECT_TRUE(frm->Rearange->isChecked() && frm->RearangeBtn->isChecked() && frm->RearangePopup->isChecked());
    EXPECT_TRUE(RearrangeMode);
    EXPECT_FALSE(frm->Rearange->isEnabled());
    EXPECT_FALSE(frm->RearangeBtn->isEnabled());
    EXPECT_FALSE(frm->RearangePopup->isEnabled());
    Select(0);
    frm->ListView1DblClick();
    EXPECT_TRUE(frm->FileLabel->text().isEmpty());
    EXPECT_EQ(frm->TitleLabel->text(), " Snippary");
}

} // namespace
} // namespace itemstest
