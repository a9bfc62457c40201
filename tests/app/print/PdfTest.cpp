// Printing through the real printer into PDF files, read back with poppler's tools.
#include "PrintFixture.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <sys/resource.h>

using printtest::PrintFixture;
using testsupport::MessageScript;
using testsupport::ModalScript;
using testsupport::PrintDialogScript;

namespace {

// Returns the tool's standard output as UTF-8. A tool that does not finish within 30 seconds, or
// that exits non-zero, adds a non-fatal failure carrying its stderr and yields an empty string, so
// the test keeps running and its later contains() checks fail as well.
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Gets the text of one page only: -f and -l both take `page`, and "-" sends the text to stdout for
// RunTool to capture. -layout keeps the horizontal spacing, so an expanded tab in "first\tline"
// still reads "first   line".
QString PageText(const QString& pdf, int page)
{
    return RunTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                    QString::number(page), pdf, QStringLiteral("-")});
}

// The print dialog's answer: OK, with the output going to this file.
PrintDialogScript::Handler IntoFile(const QString& pdf)
{
    // The path is captured by value because the dialog script calls this handler later, after
    // IntoFile has returned.
    return [pdf](platform::TPrinter& printer) {
        printer.SetOutputFile(pdf);
        return true;
    };
}

// Files written while it lives cannot grow past `bytes`: a disk that fills up part-way.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored first. Under its default action, a write past the limit would end the
    // whole test process; ignored, the write instead fails with an error that the printing code
    // sees. Only the soft limit is lowered and the hard one is kept, so the destructor may raise
    // it back.
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the handler, so no capped write can meet the signal's
        // default action.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// Fixture for tests that print through the printer that platform::seams::resetSystemPrinter sets
// up, not a RecordingPrinter, and that read the output back with poppler's tools.
class RealPrinter : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        // GTEST_SKIP returns from SetUp, so the reset below is skipped too; gtest still runs
        // TearDown, which resets anyway.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        platform::seams::resetSystemPrinter();
    }
    void TearDown() override
    {
        platform::seams::resetSystemPrinter();
        PrintFixture::TearDown();
    }
    // Prints with the print dialog into this file, as an event, so a failure reaches the box.
    void PrintInto(PrintDialogScript& dialogs, const QString& pdf)
    {
        dialogs.print(IntoFile(pdf));
        // The dialog's answer must already be queued here, because the print menu's handler shows
        // the print dialog.
        RunAsEvent(&TMainFrm::PrintMenuClick);
    }
    // The next prints, into a named file and with the tool button, write whole printouts.
    void ExpectTheNextPrintsWork()
    {
        PrintDialogScript dialogs;
        MessageScript boxes;
        // Two boxes are expected: one for the menu's print into next.pdf, and one for the tool
        // button, which prints with no dialog into dir's "Snippary - Demo.pdf".
        boxes.answer(platform::mbOK).answer(platform::mbOK);
        PrintInto(dialogs, dir.file("next.pdf"));
        RunAsEvent(&TMainFrm::PrintBtnClick);
        ASSERT_EQ(boxes.count(), 2);
        EXPECT_EQ(boxes.shown()[0].text, "Printed to the file " + dir.file("next.pdf"));
        EXPECT_EQ(boxes.shown()[1].text, "Printed to the file " + dir.file("Snippary - Demo.pdf"));
        // Page 1 of each file must hold both the first body line and the footer. That shows the
        // file was written through and that poppler can read it, not merely that it exists.
        for (const char* pdf : {"next.pdf", "Snippary - Demo.pdf"}) {
            SCOPED_TRACE(pdf);
            const QString text = PageText(dir.file(pdf), 1);
            EXPECT_TRUE(text.contains(QStringLiteral("line 1"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Page 1"))) << text.toStdString();
        }
    }
};

} // namespace

TEST_F(RealPrinter, ThePdfHoldsTitleLinesTabsAndFooters)
{
    OpenItem("first\tline\r\n" + printtest::NumberedLines(80));
    const QString pdf = dir.file("chosen.pdf");
    PrintDialogScript dialogs;
    dialogs.print(IntoFile(pdf));
    MessageScript boxes;
    boxes.answer(platform::mbOK);
    // Triggered directly, not through RunAsEvent: this print is meant to succeed, so nothing has
    // to reach the exception box.
    frm->PrintMenu->trigger();

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "Printed to the file " + pdf);
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    // The title has two spaces because the job name is "Snippary - " followed by the title label's
    // text, " Demo", with its leading space.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title: +Snippary -  Demo\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages: +2\n")))) << info.toStdString();

    const QString one = PageText(pdf, 1);
    EXPECT_TRUE(one.contains(QStringLiteral("Demo"))) << one.toStdString();
    // Tab stops fall every 4 columns: "first" ends at column 5, so the tab pads to column 8 with
    // three spaces.
    EXPECT_TRUE(one.contains(QStringLiteral("first   line"))) << one.toStdString();
    EXPECT_TRUE(one.contains(QStringLiteral("Page 1"))) << one.toStdString();
    // Positions in the layout text give the order down the page: title, then body, then footer.
    EXPECT_LT(one.indexOf(QStringLiteral("Demo")), one.indexOf(QStringLiteral("first")));
    EXPECT_LT(one.indexOf(QStringLiteral("first")), one.indexOf(QStringLiteral("Page 1")));
    const QString two = PageText(pdf, 2);
    EXPECT_FALSE(two.contains(QStringLiteral("Demo")));
    EXPECT_TRUE(two.contains(QStringLiteral("line 80")));
    EXPECT_TRUE(two.contains(QStringLiteral("Page 2")));
}

TEST_F(RealPrinter, WithoutAQueueEachPrintGoesToANewFileInTheHomeFolder)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer queue";
    // HOME and XDG_CONFIG_HOME point into dir so the default printout lands there. Both are put
    // back before any ASSERT can return early and leave them changed.
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.file("config").toUtf8());
    OpenItem("text\r\n");
    MessageScript boxes;
    boxes.answer(platform::mbOK).answer(platform::mbOK);
    frm->PrintBtn->trigger();
    frm->PrintBtn->trigger();
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", config);

    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.shown()[0].text, "Printed to the file " + dir.file("Snippary - Demo.pdf"));
    // The second print of the same item takes the suffix " (2)" instead of overwriting the first
    // file.
    EXPECT_EQ(boxes.shown()[1].text, "Printed to the file " + dir.file("Snippary - Demo (2).pdf"));
    EXPECT_TRUE(PageText(dir.file("Snippary - Demo.pdf"), 1).contains(QStringLiteral("Page 1")));
    EXPECT_TRUE(PageText(dir.file("Snippary - Demo (2).pdf"), 1).contains(QStringLiteral("text")));
}

TEST_F(RealPrinter, AnUnwritableFileReachesTheExceptionBox)
{
    OpenItem("text\r\n");
    const QString pdf = dir.file("no/such/folder/out.pdf");
    PrintDialogScript dialogs;
    dialogs.print(IntoFile(pdf));
    MessageScript boxes;
    boxes.answer(platform::mbOK);
    // Run as an event so the error thrown for the missing folders reaches the exception box, whose
    // text names the path.
    RunAsEvent(&TMainFrm::PrintMenuClick);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(pdf)) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().icon, platform::MsgIcon::Error);
}

TEST_F(RealPrinter, APrintThatFailsPartWayLeavesTheNextPrintsWorking)
{
    // 5000 lines give a printout long enough for the 40000-byte cap below to cut it part-way.
    OpenItem(printtest::NumberedLines(5000));
    {
        // Print Setup's choice outlasts the failure.
        platform::seams::setPrinterSetupResponder(nullptr);
        ModalScript modal;
        modal.then([](QDialog* form) {
            auto* setup = qobject_cast<QPageSetupDialog*>(form);
            EXPECT_NE(setup, nullptr);
            if (setup)
                setup->printer()->setPageOrientation(QPageLayout::Landscape);
            return int(QDialog::Accepted);
        });
        // TBItem7 is the Print Setup command, as the setup count in PrintTest's dialog test shows.
        frm->TBItem7->trigger();
    }
    {
        PrintDialogScript dialogs;
        MessageScript boxes;
        boxes.answer(platform::mbOK);
        {
            // The cap lives only in this block, so it is lifted before the checks and the later
            // prints.
            FileSizeLimit full(40000);
            PrintInto(dialogs, dir.file("full.pdf"));
        }
        ASSERT_EQ(boxes.count(), 1);
        // A failure during page output names the page. This differs from the "Cannot write file"
        // message given for an unfinished printout in the next test.
        EXPECT_TRUE(boxes.last().text.startsWith("Printing failed at page ")) << boxes.last().text.toStdString();
        EXPECT_EQ(boxes.last().icon, platform::MsgIcon::Error);
        EXPECT_FALSE(dir.exists("full.pdf")) << "the cut printout is left behind";
    }
    ExpectTheNextPrintsWork();
    const QString info = RunTool(QStringLiteral("pdfinfo"), {dir.file("next.pdf")});
    // In pdfinfo's page size, a width greater than the height shows that Print Setup's landscape
    // choice survived the failed print.
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+)"))
                                             .match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << "not landscape: " << info.toStdString();
}

// A printout that ends short of its last page, or holds nothing at all, is a failed print; a cut
// file is removed, a device is not.
TEST_F(RealPrinter, AnUnfinishedPrintoutIsAFailure)
{
    OpenItem(printtest::NumberedLines(40));
    // In LastPageCut, cut.pdf is capped at 2000 bytes, too few for the 40-line printout. In
    // DiskFullDevice, /dev/full fails its writes with no cap at all, and being a device it must
    // still exist afterwards, as `kept` records.
    struct Case {
        const char* name;
        QString pdf;
        rlim_t limit;
        bool kept;
    } cases[] = {
        {"LastPageCut", dir.file("cut.pdf"), 2000, false},
        {"DiskFullDevice", QStringLiteral("/dev/full"), RLIM_INFINITY, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintDialogScript dialogs;
        MessageScript boxes;
        boxes.answer(platform::mbOK);
        {
            // RLIM_INFINITY marks the case with no cap: the optional stays empty, so no
            // FileSizeLimit changes the limits.
            std::optional<FileSizeLimit> limit;
            if (c.limit != RLIM_INFINITY)
                limit.emplace(c.limit);
            PrintInto(dialogs, c.pdf);
        }
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, "Cannot write file \"" + c.pdf + "\".");
        EXPECT_EQ(boxes.last().icon, platform::MsgIcon::Error);
        EXPECT_EQ(QFileInfo::exists(c.pdf), c.kept);
    }
    ExpectTheNextPrintsWork();
}

// The print dialog's file field, read and answered as the user sees it.
std::function<int(QDialog*)> ReadFileField(QString& field, int answer)
{
    return [&field, answer](QDialog* form) {
        auto* dialog = qobject_cast<QPrintDialog*>(form);
        EXPECT_NE(dialog, nullptr);
        const auto* edit = form->findChild<QLineEdit*>(QStringLiteral("filename"));
        EXPECT_NE(edit, nullptr);
        field = edit ? edit->text() : QString();
        if (answer == QDialog::Accepted && dialog)
            dialog->accept();
        return answer;
    };
}

TEST_F(RealPrinter, ThePrintDialogProposesTheNextFreeFileForTheItemBeingPrinted)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer queue";
    WriteData({{"Tools", "Demo~Ann~C~12/31/01~coffers\\Tools\\Demo.cci\r\n"
                         "Other~Bob~C~12/31/01~coffers\\Tools\\Other.cci\r\n"}},
              {"C"});
    dir.write("coffers/Tools/Other.cci", "other text\r\n");
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.file("config").toUtf8());
    OpenItem("text\r\n");
    platform::seams::setPrintDialogResponder(nullptr); // the real dialog, through ShowModal
    QString first, again, other;
    MessageScript boxes;
    boxes.answer(platform::mbOK);
    {
        ModalScript modal;
        modal.then(ReadFileField(first, QDialog::Rejected));
        frm->PrintMenu->trigger();
        // A file already at the proposed name makes the next proposal "(2)". Its content is
        // checked at the end to show that no later print overwrote it.
        dir.write("Snippary - Demo.pdf", "an earlier printout");
        modal.then(ReadFileField(again, QDialog::Rejected));
        frm->PrintMenu->trigger();
        Select(1);
        frm->ListView1DblClick();
        // Only this third dialog is accepted, so only one "Printed to the file" box appears.
        modal.then(ReadFileField(other, QDialog::Accepted));
        frm->PrintMenu->trigger();
    }
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", config);

    EXPECT_EQ(first, dir.file("Snippary - Demo.pdf"));
    EXPECT_EQ(again, dir.file("Snippary - Demo (2).pdf"));
    EXPECT_EQ(other, dir.file("Snippary - Other.pdf"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "Printed to the file " + dir.file("Snippary - Other.pdf"));
    EXPECT_TRUE(PageText(dir.file("Snippary - Other.pdf"), 1).contains(QStringLiteral("other text")));
    EXPECT_EQ(dir.read("Snippary - Demo.pdf"), "an earlier printout");
}
