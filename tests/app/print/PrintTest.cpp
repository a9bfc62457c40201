// Printing the open item on a recording printer: rows, page breaks, title, footers, tabs, the
// job name and font, the three print commands and their failures.
#include "PrintFixture.h"
#include "RecordingPrinter.h"

#include <gtest/gtest.h>

using printtest::Drawn;
using printtest::PrintFixture;
using printtest::RecordingPrinter;

namespace {

// 8 pt on a 600 dpi page of 6600 pixels: h 67, lh 93, L 66.
constexpr int kPW = 4800;
constexpr int kPH = 6600;
constexpr int kDpi = 600;
// At 8 pt and 600 dpi, MulDiv(8, 600, 72) rounds 66.7 to 67, and 67 * 7 / 5 gives 93 in integer
// division. Row r of a page is drawn at y = r * 93.
constexpr int kLh = 93;

struct PageCase {
    const char* name;
    int lines;
    int pages;
};

// Lets gtest show a case by its name in failure messages.
void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.name;
}

// Where line k (from 0) belongs: 62 lines on rows 5..66 of page 1, then 63 a page on rows 4..66.
std::pair<int, int> PageAndRow(int k)
{
    // Worked through: k = 61 is row 66 of page 1; k = 62 starts page 2 at row 4; k = 124 is row 66
    // of page 2; k = 125 opens page 3. Page 1 starts one row lower, under the title band.
    if (k < 62)
        return {1, 5 + k};
    return {2 + (k - 62) / 63, 4 + (k - 62) % 63};
}

} // namespace

class Pages : public PrintFixture, public testing::WithParamInterface<PageCase> {};

TEST_P(Pages, LinesFillRowsAndEveryPageHasItsFooter)
{
    const PageCase& c = GetParam();
    OpenItem(printtest::NumberedLines(c.lines));
    RecordingPrinter printer(kPW, kPH, kDpi);
    frm->PrintBtnClick();

    ASSERT_EQ(printer.documents, 1);
    EXPECT_EQ(printer.pages, c.pages);
    QStringList expected;
    for (int k = 0; k < c.lines; ++k) {
        const auto [page, row] = PageAndRow(k);
        expected << QStringLiteral("%1:%2:line %3").arg(page).arg(row * kLh).arg(k + 1);
    }
    EXPECT_EQ(printer.Lines(), expected);

    const std::vector<Drawn> centred = printer.Of(Drawn::Centred);
    // The first centred text is the title, followed by one footer per page.
    ASSERT_EQ(int(centred.size()), 1 + c.pages);
    EXPECT_EQ(centred[0].page, 1);
    EXPECT_EQ(centred[0].text, " Demo");
    EXPECT_EQ(centred[0].rect, QRect(QPoint(20, kLh), QPoint(kPW - 1, 2 * kLh - 1)));
    const std::vector<Drawn> rules = printer.Of(Drawn::Line);
    ASSERT_EQ(int(rules.size()), c.pages);
    for (int p = 1; p <= c.pages; ++p) {
        SCOPED_TRACE(p);
        const Drawn& footer = centred[p];
        EXPECT_EQ(footer.page, p);
        EXPECT_EQ(footer.text, QStringLiteral("Page %1").arg(p));
        // The footer band runs from 6414 (6600 − 2 × 93) down to 6506 (6600 − 93 − 1). The rule
        // sits two pixels above it and spans the full width.
        EXPECT_EQ(footer.rect, QRect(QPoint(20, 6414), QPoint(kPW - 1, kPH - kLh - 1)));
        EXPECT_EQ(rules[p - 1].page, p);
        EXPECT_EQ(rules[p - 1].rect, QRect(QPoint(0, 6412), QPoint(kPW, 6412)));
    }
}

INSTANTIATE_TEST_SUITE_P(Print, Pages,
                         testing::Values(PageCase{"EmptyItem", 0, 1}, PageCase{"OneLine", 1, 1},
                                         PageCase{"FirstPageFull", 62, 1}, PageCase{"OneMore", 63, 2},
                                         PageCase{"SecondPageFull", 125, 2}, PageCase{"ThirdPage", 126, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintFixture, JobNameFontAndExpandedTabsOfTheEditorsText)
{
    OpenItem("x\ty\r\n\t\tz\r\n");
    // Printing takes the editor's unsaved text, not the file; the file check at the end shows
    // nothing was saved.
    frm->SourceFile->setPlainText("x\ty\n\t\tz\nab\tc"); // unsaved
    RecordingPrinter printer(kPW, kPH, kDpi);
    frm->PrintBtnClick();

    EXPECT_EQ(printer.title_, "Snippary -  Demo");
    EXPECT_EQ(printer.font_.family(), frm->SourceFile->font().family());
    EXPECT_EQ(printer.font_.pointSize(), 8);
    EXPECT_EQ(printer.colour_, QColor(Qt::black));
    // Tabs expand to stops every 4 columns, and rows 5, 6 and 7 give y values of 465, 558 and 651.
    // PrintSource keeps the expanded copy, while the editor keeps its tabs.
    EXPECT_EQ(printer.Lines(), QStringList({"1:465:x   y", "1:558:        z", "1:651:ab  c"}));
    EXPECT_EQ(frm->PrintSource->toPlainText(), "x   y\n        z\nab  c");
    EXPECT_EQ(frm->SourceFile->toPlainText(), "x\ty\n\t\tz\nab\tc");
    EXPECT_EQ(dir.read("coffers/Tools/Demo.cci"), "x\ty\r\n\t\tz\r\n");
}

TEST_F(PrintFixture, ABoldColouredEditorFontPrintsAsItIs)
{
    OpenItem("text");
    QFont font(QStringLiteral("Courier New"), 12);
    font.setBold(true);
    frm->SourceFile->setFont(font);
    QPalette palette = frm->SourceFile->palette();
    palette.setColor(QPalette::Text, Qt::darkRed);
    frm->SourceFile->setPalette(palette);
    RecordingPrinter printer(kPW, kPH, kDpi);
    frm->PrintBtnClick();
    EXPECT_EQ(printer.font_.pointSize(), 12);
    EXPECT_TRUE(printer.font_.bold());
    EXPECT_EQ(printer.colour_, QColor(Qt::darkRed));
    // 12 pt at 600 dpi: h 100, lh exactly 140.
    EXPECT_EQ(printer.Lines(), QStringList({"1:700:text"}));
}

// Fonts too large for the page and fonts with no point size still print every line on a page
// of its own rows, above the footer.
struct FontCase {
    const char* name;
    std::function<QFont()> font;
    int printedPoints;
};

void PrintTo(const FontCase& c, std::ostream* os)
{
    *os << c.name;
}

class OddFonts : public PrintFixture, public testing::WithParamInterface<FontCase> {};

TEST_P(OddFonts, EveryPageHoldsBodyLinesAboveTheFooter)
{
    OpenItem(printtest::NumberedLines(20));
    frm->SourceFile->setFont(GetParam().font());
    RecordingPrinter printer(kPW, kPH, kDpi);
    frm->PrintBtnClick();

    EXPECT_EQ(printer.font_.pointSize(), GetParam().printedPoints);
    // The row height for the printed size. For 62 pt, MulDiv(62, 600, 72) = 517, and 517 * 7 / 5 =
    // 723.
    const int lh = platform::MulDiv(GetParam().printedPoints, kDpi, 72) * 7 / 5;
    const std::vector<Drawn> rules = printer.Of(Drawn::Line);
    ASSERT_EQ(int(rules.size()), printer.pages);
    // Indexed by page number from 1; slot 0 stays unused.
    std::vector<int> perPage(printer.pages + 1, 0);
    for (const Drawn& d : printer.Of(Drawn::Text)) {
        ++perPage[d.page];
        // Body text starts no higher than row 4, and each line ends at or above its page's rule.
        EXPECT_GE(d.rect.top(), 4 * lh) << d.text.toStdString();
        EXPECT_LE(d.rect.top() + lh, rules[d.page - 1].rect.top()) << d.text.toStdString();
    }
    for (int p = 1; p <= printer.pages; ++p)
        EXPECT_GE(perPage[p], 1) << "page " << p;
    EXPECT_EQ(int(printer.Of(Drawn::Text).size()), 20);
}

INSTANTIATE_TEST_SUITE_P(Print, OddFonts,
                         testing::Values(FontCase{"Huge", [] { return QFont(QStringLiteral("Courier New"), 200); }, 62},
                                         FontCase{"LargestThatFits",
                                                  [] { return QFont(QStringLiteral("Courier New"), 62); }, 62},
                                         FontCase{"SizedInPixels",
                                                  [] {
                                                      QFont f(QStringLiteral("Courier New"));
                                                      f.setPixelSize(30);
                                                      return f;
                                                  },
                                                  8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintFixture, PrintMenuAsksFirstPrintButtonDoesNotSetupPrintsNothing)
{
    OpenItem("one\r\n");
    RecordingPrinter printer(kPW, kPH, kDpi);
    {
        testsupport::PrintDialogScript dialogs;
        // Answers in order: the first print dialog is declined and the second accepted; Print
        // Setup is then accepted once and declined once. Neither setup answer prints anything.
        dialogs.print(false).print(true).setup(true).setup(false);
        frm->PrintMenu->trigger();
        EXPECT_EQ(printer.documents, 0);
        frm->PrintMenu->trigger();
        EXPECT_EQ(printer.documents, 1);
        frm->TBItem7->trigger();
        frm->TBItem7->trigger();
        EXPECT_EQ(printer.documents, 1);
        EXPECT_EQ(dialogs.printShown(), 2);
        EXPECT_EQ(dialogs.setupShown(), 2);
    }
    frm->PrintBtn->trigger(); // the strict seams fail on any dialog
    EXPECT_EQ(printer.documents, 2);
}

TEST_F(PrintFixture, PrintingToAFileSaysWhere)
{
    OpenItem("one\r\n");
    RecordingPrinter printer(kPW, kPH, kDpi);
    // A non-empty OutputFile makes the print end with an information box naming that file.
    printer.outputFile = dir.file("Demo.pdf");
    testsupport::MessageScript boxes;
    boxes.answer(platform::mbOK);
    frm->PrintBtnClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "Printed to the file " + dir.file("Demo.pdf"));
    EXPECT_EQ(boxes.last().icon, platform::MsgIcon::Information);
}

TEST_F(PrintFixture, PrinterErrorsReachTheExceptionBoxAndTheNextPrintWorks)
{
    OpenItem(printtest::NumberedLines(70));
    RecordingPrinter printer(kPW, kPH, kDpi);
    testsupport::MessageScript boxes;
    boxes.answer(platform::mbOK).answer(platform::mbOK);

    // failAtBegin throws before any page exists, so even if Abort is called it finds page_ at 0
    // and counts nothing. failAtPage = 1 throws at the first NewPage, while a document is open,
    // and that is the one abort counted.
    printer.failAtBegin = true;
    RunAsEvent(&TMainFrm::PrintBtnClick);
    printer.failAtBegin = false;
    printer.failAtPage = 1;
    RunAsEvent(&TMainFrm::PrintBtnClick);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.shown()[0].text, "The printer is out of paper.");
    EXPECT_EQ(boxes.shown()[0].caption, "Snippary");
    EXPECT_EQ(boxes.shown()[1].text, "The printer jammed.");
    EXPECT_EQ(printer.aborted, 1);

    printer.failAtPage = 0;
    // `drawn` keeps growing across prints, so it is cleared for the count below to cover this
    // print only. The 70 lines fill 62 rows on page 1 and 8 on page 2.
    printer.drawn.clear();
    frm->PrintBtnClick();
    EXPECT_EQ(printer.pages, 2);
    EXPECT_EQ(int(printer.Of(Drawn::Text).size()), 70);
}
