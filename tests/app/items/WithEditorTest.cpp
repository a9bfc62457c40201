// Deleting and rearranging seen from the editor pane: opening and saving items.
#include "ItemsFixture.h"

#include "CofferData.h"
#include "ItemListModel.h"

#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

namespace itemstest {
namespace {

// Adds nothing of its own; these tests drive the items fixture together with the editor pane.
class WithEditor : public ItemsFixture {};

TEST_F(WithEditor, DeletingTheOpenItemKeepsItInTheEditorAndSaveStillWritesItsFile)
{
    Select(1);
    // A double-click opens the selected item into the editor.
    frm->ListView1DblClick();
    ASSERT_EQ(frm->FileLabel->text(), "coffers\\Tools\\B.cci");
    // The '.' key deletes the selected entry, as the titles after it show.
    frm->ListView1KeyPress(QLatin1Char('.'));
    EXPECT_EQ(Titles(), (QStringList{"A", "C", "D"}));
    EXPECT_EQ(frm->FileLabel->text(), "coffers\\Tools\\B.cci");
    EXPECT_EQ(frm->TitleLabel->text(), " B");
    EXPECT_EQ(frm->SourceFile->toPlainText(), "code of B");
    frm->SourceFile->setPlainText("edited B");
    // Saving still writes the item's file although its entry is gone, and the index is rewritten
    // with the three remaining entries only.
    frm->SaveMenuClick();
    EXPECT_EQ(dir.read("coffers/Tools/B.cci"), QByteArray("edited B"));
    EXPECT_EQ(Index(), SavedIndex({"A", "C", "D"}));
}

// A title or author of a megabyte (a hand-made index) would take seconds to lay out at every paint.
TEST_F(WithEditor, AHugeTitleIsShownByItsStartAndKeptWhole)
{
    // 1 << 20 is 1048576 characters, used for both the title and the second column.
    const QString huge(1 << 20, QLatin1Char('T'));
    frm->ListView1->topLevelItem(1)->setText(0, huge);
    frm->ListView1->topLevelItem(1)->setText(1, huge);
    const QFontMetrics metrics(frm->ListView1->font());
    QStyleOptionViewItem option;
    option.font = frm->ListView1->font();
    option.fontMetrics = metrics;
    const QModelIndex row = frm->ListView1->model()->index(1, 0);
    // The delegate's width hint must stay below the width of 2000 characters, so it cannot be
    // measuring the whole text.
    EXPECT_LT(frm->ListView1->itemDelegate()->sizeHint(option, row).width(),
              metrics.horizontalAdvance(QString(2000, QLatin1Char('T'))));

    Select(1);
    frm->ListView1DblClick();
    ASSERT_EQ(frm->FileLabel->text(), "coffers\\Tools\\B.cci");
    // The panel, the caption and the author field each show a shortened start instead of the whole
    // text.
    EXPECT_TRUE(frm->TitleLabel->text().startsWith(" TTTT"));
    EXPECT_LT(frm->TitleLabel->text().size(), 2000);
    EXPECT_LT(frm->windowTitle().size(), 2000);
    EXPECT_LT(frm->AuthorLabel->text().size(), 2000);
    frm->RenameCIClick();
    EXPECT_TRUE(frm->RenameIt->text().startsWith("TTTT"));
    EXPECT_LT(frm->RenameIt->text().size(), 2000);
    frm->SpeedButton4Click();

    // Renaming another entry rewrites the index with this title whole.
    Select(0);
    frm->RenameCIClick();
    frm->RenameIt->setText("E");
    frm->DoRenameClick();
    // The model keeps the full title, and the rebuilt index line carries both huge fields whole,
    // separated by ~.
    EXPECT_EQ(frm->ItemList->Field(1, kTitle), huge);
    EXPECT_TRUE(Index().contains(huge.toLatin1() + "~" + huge.toLatin1() + "~C~"));
    EXPECT_EQ(frm->TitleLabel->text().left(5), " TTTT") << "the open item's panel is left alone";
}

TEST_F(WithEditor, RearrangeModeStaysOnBelowTwoEntriesAndOpeningStaysRefused)
{
    // Rearrange mode is on before three of the four entries are deleted.
    frm->RearangeClick();
    for (int n = 0; n < 3; ++n) {
        Select(0);
        frm->ListView1KeyPress(QLatin1Char('.'));
    }
    ASSERT_EQ(Titles(), QStringList{"D"});
    // Runs the idle pass that sets command states. With one entry left, the mode stays on while
    // its three toggles are disabled, so it cannot be turned off.
    frm->ApplicationEvents1Idle();
    EXPECT_TRUE(frm->Rearange->isChecked() && frm->RearangeBtn->isChecked() && frm->RearangePopup->isChecked());
    EXPECT_TRUE(RearrangeMode);
    EXPECT_FALSE(frm->Rearange->isEnabled());
    EXPECT_FALSE(frm->RearangeBtn->isEnabled());
    EXPECT_FALSE(frm->RearangePopup->isEnabled());
    Select(0);
    frm->ListView1DblClick();
    // In rearrange mode a double-click opens nothing: the file label stays empty and the title
    // panel keeps its default text.
    EXPECT_TRUE(frm->FileLabel->text().isEmpty());
    EXPECT_EQ(frm->TitleLabel->text(), " Snippary");
}

} // namespace
} // namespace itemstest
