// The wizard's pages and buttons, the proxy fields and the remembered answers.
#include "Feedback.h"
#include "FileSizeLimit.h"
#include "Seams.h"
#include "WorkDir.h"

#include "SystemInfo.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

// Fixture that stubs the system facts for each test, opens the wizard on demand and works in a
// temporary folder, so snippary.ini is read from and written to that folder only.
class Wizard : public testing::Test {
protected:
    void SetUp() override
    {
        // An empty SystemFacts reply keeps the wizard's system queries from reaching the real
        // machine.
        platform::seams::setSystemFactsResponder([] { return platform::SystemFacts{}; });
    }
    void TearDown() override
    {
        // The form is destroyed first, while the stubbed responder is still installed; only then
        // is the seam cleared for the next test.
        form.reset();
        platform::seams::setSystemFactsResponder(nullptr);
    }
    TFeedbackFrm* Open()
    {
        form = std::make_unique<TFeedbackFrm>();
        form->show();
        // Pending events run before the caller checks focus, visibility or the loaded answers.
        QCoreApplication::processEvents();
        return form.get();
    }
    // The nine controls that the proxy check box switches on and off together.
    QList<QWidget*> ProxyControls() const
    {
        return {form->a,
                form->b,
                form->c,
                form->d,
                form->e,
                form->ProxyPort,
                form->ProxyAddress,
                form->ProxyUsername,
                form->ProxyPassword};
    }
    void ExpectProxyControls(bool enabled) const
    {
        for (QWidget* w : ProxyControls())
            EXPECT_EQ(w->isEnabled(), enabled) << w->objectName().toStdString();
        // The check box, its group box and the bevel stay enabled whatever the proxy state is;
        // otherwise the box could never be switched back on.
        for (QWidget* w : {static_cast<QWidget*>(form->CheckBox2), static_cast<QWidget*>(form->GroupBox1),
                           static_cast<QWidget*>(form->Bevel7)})
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }

    testsupport::TempWorkDir dir;
    std::unique_ptr<TFeedbackFrm> form;
};

// Stored answers in CRLF form. Usage=9 and Download=-1 are indexes outside their lists, and
// Satisfaction=2 is the third entry, "It's OK".
const QByteArray kStored = "[Form]\r\nName=Ann\r\nAge=42\r\nEmail=ann@example.org\r\nUsage=9\r\nSatisfaction=2\r\n"
                           "Download=-1\r\n[Proxy]\r\nAddress=proxy.lan\r\nPort=3128\r\nUsername=ann\r\nEnabled=1\r\n";

} // namespace

TEST_F(Wizard, FirstRunStartsEmptyOnTheFirstItemsWithTheProxyOff)
{
    Open();
    EXPECT_EQ(form->windowTitle(), "Snippary Feedback System");
    EXPECT_EQ(form->Pages->currentIndex(), 0);
    EXPECT_FALSE(form->RequestFinished);
    for (QLineEdit* edit : {form->Name, form->Age, form->Email, form->ProxyAddress, form->ProxyPort,
                            form->ProxyUsername, form->ProxyPassword})
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
    EXPECT_EQ(form->Usage->currentText(), "Less than one week");
    EXPECT_EQ(form->Satisfaction->currentText(), "Very satisfied");
    EXPECT_EQ(form->Download->currentText(), "Torry");
    EXPECT_FALSE(form->CheckBox2->isChecked());
    ExpectProxyControls(false);
    EXPECT_EQ(form->focusWidget(), form->Next);
    EXPECT_FALSE(form->CloseBtn->isVisible());
}

TEST_F(Wizard, CheckingTheProxyBoxEnablesExactlyTheNineControls)
{
    Open();
    form->ProxyAddress->setText("kept");
    form->CheckBox2->click();
    ExpectProxyControls(true);
    form->CheckBox2->click();
    ExpectProxyControls(false);
    // Turning the proxy off only disables the fields. The text typed into them is kept.
    EXPECT_EQ(form->ProxyAddress->text(), "kept");
}

TEST_F(Wizard, PagesAndButtonsStepByTheTable)
{
    Open();
    // Each row performs an optional action, runs the idle rule, and then checks the page, whether
    // Back is enabled and the caption on Next.
    struct Step {
        void (TFeedbackFrm::*action)();
        int page;
        bool back;
        const char* next;
    };
    // The caption changes to "Send" on page 2 and stays "Send" after going back to pages 1 and 0.
    // Back is never enabled on page 0.
    const Step steps[] = {
        {nullptr, 0, false, "Next >"},
        {&TFeedbackFrm::BackClick, 0, false, "Next >"},
        {&TFeedbackFrm::NextClick, 1, true, "Next >"},
        {&TFeedbackFrm::NextClick, 2, true, "Send"},
        {&TFeedbackFrm::BackClick, 1, true, "Send"},
        {&TFeedbackFrm::BackClick, 0, false, "Send"},
        {&TFeedbackFrm::NextClick, 1, true, "Send"},
    };
    for (const Step& s : steps) {
        if (s.action)
            (form.get()->*s.action)();
        // Calling the idle handler directly applies the button rule at once, without waiting for
        // the event loop to go idle.
        form->ApplicationEvents1Idle();
        EXPECT_EQ(form->Pages->currentIndex(), s.page);
        EXPECT_EQ(form->Back->isEnabled(), s.back) << "page " << s.page;
        EXPECT_EQ(form->Next->text(), s.next) << "page " << s.page;
        EXPECT_TRUE(form->Next->isVisible());
        EXPECT_TRUE(form->Cancel->isEnabled());
    }
    // After the table the focus ends on Name.
    EXPECT_EQ(form->focusWidget(), form->Name);

    // Back from Confirm and Next again: a fresh report with the changed answer.
    form->Name->setText("First");
    form->NextClick();
    // Leaving page 1 builds the report text, with the name first.
    EXPECT_TRUE(form->SendData->toPlainText().startsWith("Name: First\n"));
    form->BackClick();
    form->Name->setText("Second");
    form->NextClick();
    EXPECT_EQ(form->Pages->currentIndex(), 2);
    EXPECT_TRUE(form->SendData->toPlainText().startsWith("Name: Second\n"));
    // Going back and forward again rebuilds the report rather than appending to it, so the first
    // name is gone from the view as well.
    EXPECT_FALSE(form->ViewData->toPlainText().contains("First"));
}

TEST_F(Wizard, TheIdleRuleRunsOnItsOwnOnEveryLiveInstance)
{
    Open();
    // A second, never-shown instance must also be updated by the idle rule on its own.
    TFeedbackFrm hidden;
    form->Pages->setCurrentIndex(1);
    hidden.Pages->setCurrentIndex(2);
    hidden.Back->setEnabled(false);
    QEventLoop loop;
    // The event loop runs for 200 ms so that idle processing happens without being called
    // directly.
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(form->Back->isEnabled());
    EXPECT_TRUE(hidden.Back->isEnabled());
    form->Pages->setCurrentIndex(3);
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    // On page 3 the rule turns Back off.
    EXPECT_FALSE(form->Back->isEnabled());
}

TEST_F(Wizard, StoredAnswersAreReadAndWrittenBackKeyByKeyWithoutThePassword)
{
    // A [Settings] section comes before the form's sections. The save must write it back
    // unchanged.
    dir.write("snippary.ini", "[Settings]\r\nFontSize=10\r\n" + kStored);
    Open();
    EXPECT_EQ(form->Name->text(), "Ann");
    // Usage=9 is beyond the list, so the combo box ends up with no selection (index -1) rather
    // than a clamped one.
    EXPECT_EQ(form->Usage->currentIndex(), -1) << "an index outside the list selects nothing";
    EXPECT_EQ(form->Satisfaction->currentText(), "It's OK");
    EXPECT_EQ(form->Download->currentIndex(), -1);
    EXPECT_TRUE(form->CheckBox2->isChecked());
    ExpectProxyControls(true);
    EXPECT_EQ(form->ProxyPort->text(), "3128");
    EXPECT_TRUE(form->ProxyPassword->text().isEmpty());

    form->ProxyPassword->setText("s3cret");
    // Download moves from -1 to 5, so the saved file must show Download=5 while Usage stays -1.
    form->Download->setCurrentIndex(5);
    form->CloseBtnClick();
    EXPECT_FALSE(form->isVisible());
    const QByteArray written = dir.read("snippary.ini");
    // Keys are written in the order they were read, and the [Settings] section is kept. No
    // Password key is ever written.
    EXPECT_EQ(written, "[Settings]\r\nFontSize=10\r\n[Form]\r\nName=Ann\r\nAge=42\r\nEmail=ann@example.org\r\n"
                       "Usage=-1\r\nSatisfaction=2\r\nDownload=5\r\n[Proxy]\r\nAddress=proxy.lan\r\nPort=3128\r\n"
                       "Username=ann\r\nEnabled=1\r\n");
    EXPECT_FALSE(written.contains("s3cret"));

    TFeedbackFrm again;
    EXPECT_TRUE(again.ProxyPassword->text().isEmpty());
    EXPECT_EQ(again.Usage->currentIndex(), -1);
    // Index 5 reads back as "Other", which confirms that the saved index is applied on load.
    EXPECT_EQ(again.Download->currentText(), "Other");
}

TEST_F(Wizard, FirstCloseWritesTheTenKeysInTableOrder)
{
    Open();
    form->CloseBtnClick();
    // With no file, the first close writes empty texts, index 0 for each combo box and Enabled=0.
    EXPECT_EQ(dir.read("snippary.ini"), "[Form]\r\nName=\r\nAge=\r\nEmail=\r\nUsage=0\r\nSatisfaction=0\r\n"
                                        "Download=0\r\n[Proxy]\r\nAddress=\r\nPort=\r\nUsername=\r\nEnabled=0\r\n");
}

TEST_F(Wizard, CancelAndTheWindowManagersCloseSaveNothing)
{
    dir.write("snippary.ini", kStored);
    // Both ways of leaving are tried on the same stored file, and each must leave it byte for byte
    // as it was.
    for (bool throughWindowManager : {false, true}) {
        Open();
        form->Name->setText("Changed");
        form->NextClick();
        if (throughWindowManager)
            form->close();
        else
            form->Cancel->click();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(dir.read("snippary.ini"), kStored);
    }
}

TEST_F(Wizard, EscapeDoesNotCloseTheWizard)
{
    Open();
    // Escape is sent straight to the form, bypassing any focus routing.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &escape);
    EXPECT_TRUE(form->isVisible());
}

// After a send Cancel is off: a settings file that cannot be written must not trap the user.
TEST_F(Wizard, AFailedSettingsWriteIsShownOnceAndTheWizardClosesAnyway)
{
    dir.write("snippary.ini", kStored);
    // The file is read-only, so saving the answers fails.
    dir.makeReadOnly("snippary.ini");
    for (const bool throughWindowManager : {false, true}) {
        SCOPED_TRACE(throughWindowManager ? "window manager's close" : "Close button");
        Open();
        form->Name->setText("Changed");
        // Puts the form into its state after a send by hand: last page, Cancel off, Next hidden,
        // Close shown.
        form->Pages->setCurrentIndex(3);
        form->Cancel->setEnabled(false);
        form->Next->hide();
        form->CloseBtn->show();
        testsupport::MessageScript messages;
        messages.answer(platform::mbOK);
        if (throughWindowManager)
            form->close();
        else
            form->CloseBtn->click();
        // The error box appears exactly once and names the file. The wizard then hides, and the
        // read-only file is unchanged.
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().icon, platform::MsgIcon::Error);
        EXPECT_TRUE(messages.last().text.contains("snippary.ini")) << messages.last().text.toStdString();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(dir.read("snippary.ini").toStdString(), kStored.toStdString());
    }
}

// The disk refusing the write part-way (a file-size limit, in a child process) must leave all ten
// answers old, not the first ones new and the rest old.
TEST_F(Wizard, AnAnswerWriteCutShortLeavesEveryOldAnswer)
{
    dir.write("snippary.ini", kStored);
    Open();
    // "Ann" becoming "Annabel" adds exactly the 4 bytes of slack that the limit below allows.
    form->Name->setText("Annabel"); // 4 bytes more: this alone still fits under the limit
    form->Age->setText("4242");     // the rest do not
    form->Email->setText("annabel@example.org");
    form->CheckBox2->setChecked(false);
    const testsupport::LimitedRun run = testsupport::RunWithFileSizeLimit(
        rlim_t(kStored.size()) + 4, [this](const auto&) {
            // The child answers any message box with OK so that the error report cannot block it.
            platform::seams::setMessageResponder([](const platform::MessageRequest&) { return int(platform::mbOK); });
            form->CloseBtn->click();
            return 0;
        });
    // The child has to exit normally before the file it left behind is compared with the old
    // contents.
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(dir.read("snippary.ini").toStdString(), kStored.toStdString());
}

TEST_F(Wizard, TheEditsTakeTextBeyondQtsDefaultLimit)
{
    Open();
    // 40,000 characters is above QLineEdit's default maximum length of 32767.
    const QString long40k(40'000, QLatin1Char('n'));
    for (QLineEdit* edit : {form->Name, form->Age, form->Email, form->ProxyAddress, form->ProxyPort,
                            form->ProxyUsername, form->ProxyPassword}) {
        edit->setText(long40k);
        EXPECT_EQ(edit->text().size(), long40k.size()) << edit->objectName().toStdString();
    }
    form->Email->clear();
    // Text inserted like a paste must not be cut to the default limit either.
    form->Email->insert(QString(33'000, QLatin1Char('e'))); // as a paste does
    EXPECT_EQ(form->Email->text().size(), 33'000);
    form->CloseBtnClick();
    TFeedbackFrm again;
    // A new instance reads the long name back from the file written by the close.
    EXPECT_EQ(again.Name->text(), long40k);
}

TEST_F(Wizard, TheWindowManagersCloseAfterTheSendIsTheCloseButton)
{
    Open();
    form->Name->setText("Ann");
    // Post-send state with Cancel still enabled. Here the window manager's close must save the
    // answers just as the Close button does.
    form->Pages->setCurrentIndex(3);
    form->Next->hide();
    form->CloseBtn->show();
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(dir.read("snippary.ini").startsWith("[Form]\r\nName=Ann\r\n"));
}
