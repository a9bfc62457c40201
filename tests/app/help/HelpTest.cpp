// The Help menu: the help notice, about boxes and the picture window, the wizard and the updater.
#include "MainFrmFixture.h"

#include "About.h"
#include "Showsplash.h"
#include "Feedback.h"

#include "Application.h"
#include "Controls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <gtest/gtest.h>

using testsupport::MessageScript;
using testsupport::ModalScript;

namespace {

// Sends a left press and then a release at the same point, synchronously through sendEvent; the
// press reports the left button as held and the release reports no buttons, which is the pair a
// real click produces.
void Click(QWidget* target, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// Creates the global picture window before each test and deletes it afterwards, so every test
// compares against a fresh window; nulling the global keeps a later test from seeing a dangling
// pointer.
class Help : public testsupport::MainFrmFixture {
protected:
    void SetUp() override { ShowMySplash = new TShowMySplash(nullptr); }
    void TearDown() override
    {
        delete ShowMySplash;
        ShowMySplash = nullptr;
    }
};

} // namespace

// Four commands (two toolbar items, a label and an image) get four scripted OK answers; the first
// notice is checked in detail and every other box must carry the same text and caption.
TEST_F(Help, TheThreeHelpCommandsShowTheSameNotice)
{
    Start();
    MessageScript messages;
    messages.answer(platform::mbOK).answer(platform::mbOK).answer(platform::mbOK).answer(platform::mbOK);
    frm->TBItem3->trigger();
    frm->TBItem16->trigger();
    frm->Label12->OnClick();
    frm->Image6->OnClick();
    ASSERT_EQ(messages.count(), 4);
    const platform::MessageRequest& first = messages.shown().front();
    EXPECT_EQ(first.caption, "Help");
    EXPECT_EQ(first.icon, platform::MsgIcon::Information);
    EXPECT_EQ(first.buttons, platform::mbOK);
    const QStringList lines = first.text.split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "At this time, Snippary is very young, and help has not been implemented.");
    EXPECT_EQ(lines[1], "If you are interested in developing documentation, please contact");
    // Only the domain part of the contact line is checked, so the rest of that line can change
    // without failing this test.
    EXPECT_TRUE(lines[2].contains("@fenmore.example")) << lines[2].toStdString();
    for (const platform::MessageRequest& r : messages.shown()) {
        EXPECT_EQ(r.text, first.text);
        EXPECT_EQ(r.caption, first.caption);
    }
}

// Each About trigger is answered by one handler that records the box in a QPointer, checks its
// labels, clicks Button1 and returns the dialog's result. Non-null pointers afterwards show that
// closing does not delete a box; distinct pointers show that each trigger builds a new one.
TEST_F(Help, EachAboutIsANewBoxThatStaysAliveAndShowsTheVersion)
{
    Start();
    ModalScript modal;
    std::vector<QPointer<TAboutDlg>> boxes;
    for (int i = 0; i < 3; ++i)
        modal.then([&boxes](QDialog* form) {
            auto* box = qobject_cast<TAboutDlg*>(form);
            EXPECT_NE(box, nullptr);
            boxes.emplace_back(box);
            EXPECT_EQ(box->windowTitle(), "About Snippary");
            EXPECT_EQ(box->Label1->text(), "Snippary");
            EXPECT_EQ(box->Label2->text(), "1.0.1.513");
            EXPECT_TRUE(box->Label3->text().startsWith("Copyright")) << box->Label3->text().toStdString();
            EXPECT_EQ(box->Memo1->document()->blockCount(), 7);
            box->Button1->click();
            EXPECT_EQ(box->result(), QDialog::Accepted);
            return box->result();
        });
    for (int i = 0; i < 3; ++i)
        frm->TBItem13->trigger();
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& box : boxes) {
        ASSERT_FALSE(box.isNull());
        EXPECT_EQ(box->parent(), frm.get());
    }
    EXPECT_NE(boxes[0], boxes[1]);
    // The global box pointer follows the most recent About box, not the first one.
    EXPECT_EQ(AboutDlg, boxes[2].data());
}

// A click on the About box's icon must open nothing, while a click near the bottom of Panel1 opens
// the global picture window as a modal form. A second About box opens that same window again, so
// the handler runs twice.
TEST_F(Help, ThePanelOpensTheOnePictureWindowAndItsIconDoesNot)
{
    Start();
    TAboutDlg about(frm.get());
    ModalScript modal;
    int shown = 0;
    auto picture = [&shown](QDialog* form) {
        ++shown;
        EXPECT_EQ(form, ShowMySplash);
        EXPECT_EQ(form->size(), QSize(350, 200));
        EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
        // Shown here so that the check after the click sees it become hidden, rather than a window
        // that was never visible.
        ShowMySplash->show();
        Click(ShowMySplash->Image1, {5, 5});
        EXPECT_FALSE(ShowMySplash->isVisible()) << "a click on the picture closes it";
        return ShowMySplash->result();
    };
    modal.then(picture).then(picture);

    Click(about.Image1, {4, 4});
    EXPECT_EQ(shown, 0);
    // The point sits 4 pixels above the panel's lower edge, still inside it; with a panel 40 high
    // that is (4, 36).
    Click(about.Panel1, {4, about.Panel1->height() - 4});
    EXPECT_EQ(shown, 1);
    TAboutDlg second(frm.get());
    Click(second.Panel1, {4, second.Panel1->height() - 4});
    EXPECT_EQ(shown, 2);
}

// The handler rejects the wizard, yet the QPointer stays set afterwards, so the form outlives its
// closing, keeps the main form as parent and is the one the global points to.
TEST_F(Help, SendFeedbackOpensANewWizardWithItsFlagCleared)
{
    Start();
    ModalScript modal;
    QPointer<TFeedbackFrm> opened;
    modal.then([&opened](QDialog* form) {
        opened = qobject_cast<TFeedbackFrm*>(form);
        EXPECT_NE(opened, nullptr);
        EXPECT_FALSE(opened->RequestFinished);
        EXPECT_EQ(opened->Pages->currentIndex(), 0);
        return int(QDialog::Rejected);
    });
    frm->TBItem8->trigger();
    ASSERT_FALSE(opened.isNull());
    EXPECT_EQ(opened->parent(), frm.get());
    EXPECT_EQ(FeedbackFrm, opened.data());
}

// The label names the generated test through the lambda in INSTANTIATE_TEST_SUITE_P.
struct UpdaterCase {
    const char* label;
    const char* exe; // the program's path inside the working folder
};

// Lets googletest print a case as "label (exe)" in failure messages instead of raw bytes.
void PrintTo(const UpdaterCase& c, std::ostream* os)
{
    *os << c.label << " (" << c.exe << ")";
}

class CheckForUpdate : public Help, public testing::WithParamInterface<UpdaterCase> {};

// update.exe is written and the program path is set before Start, so the form sees both from the
// start. The path must arrive unquoted as the second argument after "1", with no working directory
// given.
TEST_P(CheckForUpdate, StartsTheUpdaterWithVersionOneAndThePathAsOneArgument)
{
    dir.write("update.exe", "#!/bin/sh\n");
    const QString exe = dir.file(GetParam().exe);
    platform::TApplication::instance()->SetExeName(exe);
    Start();
    ASSERT_TRUE(frm->ChkUpdate->isEnabled());
    testsupport::ShellScript shell;
    shell.result = false; // a failed start shows nothing
    frm->ChkUpdate->trigger();
    ASSERT_EQ(shell.calls().size(), 1u);
    EXPECT_EQ(shell.calls()[0].file, "update.exe");
    EXPECT_EQ(shell.calls()[0].args, (QStringList{"1", exe}));
    EXPECT_TRUE(shell.calls()[0].directory.isEmpty());
}

// The last path contains a quote, a doubled backslash and a trailing backslash, and it must still
// arrive as one argument with these characters unchanged.
INSTANTIATE_TEST_SUITE_P(Paths, CheckForUpdate,
                         testing::Values(UpdaterCase{"Plain", "snippary"},
                                         UpdaterCase{"WithBlanks", "my programs/snip pary"},
                                         UpdaterCase{"WithQuoteAndBackslashes", "a\"b\\\\c\\"}),
                         [](const testing::TestParamInfo<UpdaterCase>& info) { return std::string(info.param.label); });
