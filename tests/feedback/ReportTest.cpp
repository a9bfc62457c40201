// The report as the wizard builds it: this machine's facts and the form's answers.
#include "Feedback.h"
#include "LinuxFacts.h"
#include "Report.h"
#include "WorkDir.h"

#include "RawText.h"
#include "SystemInfo.h"

#include <gtest/gtest.h>

using platform::SystemFacts;
using testsupport::LinuxFacts;

TEST(SystemInfo, ThisMachineIsReportedAsItIs)
{
    const SystemFacts f = platform::QuerySystemFacts(nullptr);
    // A Linux machine has no Windows platform id, only its platform name.
    EXPECT_FALSE(f.Version.WindowsPlatformId.has_value());
    EXPECT_EQ(f.Version.PlatformName, "Linux");
    EXPECT_GT(f.Memory.TotalPhys, 0u);
    EXPECT_LE(f.Memory.MemoryLoad, 100u);
    EXPECT_GT(f.Display.Width, 0);
}

TEST(Report, BuildReportFillsBothMemosFromTheFormAndTheFacts)
{
    testsupport::TempWorkDir dir;
    // Fixed facts make the machine lines of the memos predictable. The responder is cleared right
    // after BuildReport, so later tests query the real machine.
    platform::seams::setSystemFactsResponder(LinuxFacts);
    TFeedbackFrm form;
    form.Name->setText("Ann\u00A0Lee");
    form.Issue->setPlainText("a\nb");
    // With nothing chosen, the usage line keeps its label and has an empty value.
    form.Usage->setCurrentIndex(-1);
    BuildReport(&form);
    platform::seams::setSystemFactsResponder(nullptr);
    const QString sent = platform::RawText(form.SendData);
    EXPECT_TRUE(sent.startsWith("Name: Ann\u00A0Lee\n")) << "no-break spaces stay";
    EXPECT_TRUE(sent.contains("Issue:\na\nb\n\nRecreation Steps:\n"));
    EXPECT_TRUE(sent.contains("\nUsage: \n"));
    EXPECT_TRUE(sent.endsWith("Color Depth: 24-bit true color\n"));
    EXPECT_EQ(form.ViewData->toPlainText(), form.SendData->toPlainText());
}
