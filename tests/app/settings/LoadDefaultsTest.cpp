// "Load Defaults": the question, the settings file deleted, the coffer data kept, the program
// started again with "settings", and this instance ended without its normal close.
#include "SettingsFixture.h"

#include "Dialogs.h"

#include <gtest/gtest.h>

using settingstest::SettingsFixture;
using testsupport::MessageScript;
using testsupport::ShellScript;

namespace {
const QByteArray kIndex = "One~Ann~C~1/1/01~coffers\\A\\One.cci\r\nTwo~Bob~C~1/2/01~coffers\\A\\Two.cci\r\n";
const QByteArray kSettings = "[Settings]\r\nFontName=Tahoma\r\nWinLeft=99\r\n[Form]\r\nName=Ann\r\n";
// The confirmation text; its caption, icon and Yes/No buttons are checked in the first test.
const char* kQuestion = "This action will restore all default settings (coffer data will NOT be destroyed)!";
// Shown both when the settings file is already gone and when it is read-only.
const char* kDeleteError = "An error occured when trying to delete the settings file.\n"
                           "(Is the file in use with another program?)";
} // namespace

class LoadDefaults : public SettingsFixture {
protected:
    void SetUp() override
    {
        // Coffer A holds two entries and B holds none; the settings file carries a [Form] section
        // alongside [Settings].
        dir.write("coffers.lst", "A\r\nB\r\n");
        dir.write("A.cdb", kIndex);
        dir.write("B.cdb", "");
        dir.write("snippary.ini", kSettings);
        StartBoth();
        // Changes only the normal close would write: an entry's language, a coffer gone.
        frm->ListView1->topLevelItem(1)->setText(2, "Pascal");
        frm->ChangeCoffer->removeItem(1);
    }
    // Opens the dialog and presses "Load Defaults".
    bool PressLoadDefaults()
    {
        // Returns Open's result, which the tests take as whether the dialog is still open
        // afterwards.
        return Open([](TSettingsDlg* d) { d->Button3->click(); });
    }
    bool Terminated() const { return platform::TApplication::instance()->Terminated(); }
};

TEST_F(LoadDefaults, AnswerNoChangesNothing)
{
    MessageScript boxes;
    // No leaves every file as it was, runs nothing and does not end the program.
    boxes.answer(platform::mbNo);
    ShellScript shell;
    EXPECT_TRUE(PressLoadDefaults());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, kQuestion);
    EXPECT_EQ(boxes.last().caption, "Really Restore?");
    EXPECT_EQ(boxes.last().icon, platform::MsgIcon::Warning);
    EXPECT_EQ(boxes.last().buttons, platform::mbYes | platform::mbNo);
    EXPECT_EQ(dir.read("snippary.ini"), kSettings);
    EXPECT_EQ(dir.read("A.cdb"), kIndex);
    EXPECT_EQ(dir.read("coffers.lst"), "A\r\nB\r\n");
    EXPECT_TRUE(shell.calls().empty());
    EXPECT_FALSE(Terminated());
}

TEST_F(LoadDefaults, RestartsWithTheArgumentSettingsAndKeepsTheCofferData)
{
    MessageScript boxes;
    // Yes to the question, then OK to the restart notice.
    boxes.answer(platform::mbYes).answer(platform::mbOK);
    ShellScript shell;
    PressLoadDefaults();
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.shown()[1].text, "Snippary will now restart.");
    EXPECT_EQ(boxes.shown()[1].caption, "Restart");
    EXPECT_EQ(boxes.shown()[1].icon, platform::MsgIcon::Information);
    EXPECT_EQ(boxes.shown()[1].buttons, platform::mbOK);

    // The whole settings file is gone, the wizard's sections with it, and nothing wrote it again.
    EXPECT_FALSE(dir.exists("snippary.ini"));
    EXPECT_EQ(dir.read("A.cdb"),
              "One~Ann~C~1/1/01~coffers\\A\\One.cci\r\nTwo~Bob~Pascal~1/2/01~coffers\\A\\Two.cci\r\n");
    EXPECT_EQ(dir.read("coffers.lst"), "A\r\n");

    ASSERT_EQ(shell.calls().size(), 1u);
    // One restart: this program's own executable, with the single argument "settings".
    EXPECT_EQ(shell.calls()[0].file, dir.exePath());
    EXPECT_EQ(shell.calls()[0].args, QStringList{"settings"});
    EXPECT_EQ(shell.calls()[0].directory, QString()) << "the new instance shares the working folder";
    // A successful restart leaves the browser tab showing and marks the application as terminated.
    EXPECT_EQ(frm->TabPages->currentWidget(), frm->BrowserTab);
    EXPECT_TRUE(Terminated());
}

TEST_F(LoadDefaults, TwiceInARowEndsWithTheDeletionErrorTheSecondTime)
{
    ShellScript shell;
    {
        MessageScript boxes;
        boxes.answer(platform::mbYes).answer(platform::mbOK);
        PressLoadDefaults();
    }
    // Terminated and the tab are reset so that the second press starts like the first. The
    // settings file is already gone, so deleting it fails.
    platform::TApplication::instance()->ResetTerminated();
    frm->TabPages->setCurrentIndex(0);
    MessageScript boxes;
    boxes.answer(platform::mbYes).answer(platform::mbOK);
    EXPECT_TRUE(PressLoadDefaults()) << "the dialog stays open";
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().text, kDeleteError);
    EXPECT_EQ(boxes.last().caption, "Error");
    EXPECT_EQ(boxes.last().icon, platform::MsgIcon::Error);
    EXPECT_EQ(shell.calls().size(), 1u) << "no second restart";
    // A failed deletion leaves the tab where it was, unlike the success path.
    EXPECT_EQ(frm->TabPages->currentIndex(), 0);
    EXPECT_FALSE(Terminated());
}

TEST_F(LoadDefaults, ReadOnlySettingsFileIsKeptAndNothingRestarts)
{
    // A read-only settings file gives the same deletion error as a missing one, and its content
    // stays.
    dir.makeReadOnly("snippary.ini");
    ShellScript shell;
    MessageScript boxes;
    boxes.answer(platform::mbYes).answer(platform::mbOK);
    frm->TabPages->setCurrentIndex(0);
    EXPECT_TRUE(PressLoadDefaults()) << "the dialog stays open";
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().text, kDeleteError);
    EXPECT_EQ(boxes.last().caption, "Error");
    EXPECT_EQ(boxes.last().icon, platform::MsgIcon::Error);
    EXPECT_EQ(dir.read("snippary.ini"), kSettings);
    EXPECT_TRUE(shell.calls().empty());
    EXPECT_EQ(frm->TabPages->currentIndex(), 0);
    EXPECT_FALSE(Terminated());
}

TEST_F(LoadDefaults, ProgramThatCannotBeStartedAgainIsReportedAndThisOneGoesOn)
{
    MessageScript boxes;
    boxes.answer(platform::mbYes).answer(platform::mbOK).answer(platform::mbOK);
    ShellScript shell;
    // A failed start adds a third box. By then the settings file is deleted and the coffer list
    // written, and the program keeps running.
    shell.result = false;
    EXPECT_TRUE(PressLoadDefaults());
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_TRUE(boxes.last().text.startsWith("Snippary could not be started again."))
        << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().icon, platform::MsgIcon::Error);
    EXPECT_FALSE(Terminated());
    EXPECT_FALSE(dir.exists("snippary.ini"));
    EXPECT_EQ(dir.read("coffers.lst"), "A\r\n");

    // Still running: its normal close writes the settings file afresh.
    ASSERT_TRUE(Close());
    EXPECT_TRUE(dir.read("snippary.ini").startsWith("[Settings]\r\nVisToolbar=1\r\n"));
}

TEST_F(LoadDefaults, FailedCofferWriteStopsBeforeTheSettingsFileIsDeleted)
{
    // With A.cdb read-only, the coffer write fails first, because coffers are written before the
    // deletion. So the settings file is never deleted and nothing restarts.
    dir.makeReadOnly("A.cdb");
    MessageScript boxes;
    boxes.answer(platform::mbYes).answer(platform::mbOK);
    ShellScript shell;
    EXPECT_TRUE(PressLoadDefaults());
    ASSERT_EQ(boxes.count(), 2);
    // The error names the file that could not be written.
    EXPECT_TRUE(boxes.last().text.contains("A.cdb")) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().icon, platform::MsgIcon::Error);
    EXPECT_EQ(dir.read("A.cdb"), kIndex);
    EXPECT_EQ(dir.read("snippary.ini"), kSettings);
    EXPECT_TRUE(shell.calls().empty());
    EXPECT_FALSE(Terminated());
}
