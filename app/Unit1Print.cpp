// The main window: printing, export and find on the item in the editor.
#include "Unit1.h"

#include "PrintLayout.h"

#include "Application.h"
#include "Dialogs.h"
#include "FindDialog.h"
#include "Printer.h"
#include "RawText.h"
#include "TextFile.h"

#include <QTextCursor>

namespace {

// The editor's own text colour when one was given to it; the theme's colour may be white on a
// dark desktop, which would print nothing visible.
QColor PrintColour(const QWidget* editor)
{
    const QPalette& palette = editor->palette();
    return palette.isBrushSet(QPalette::Active, QPalette::Text) ? palette.color(QPalette::Active, QPalette::Text)
                                                                : QColor(Qt::black);
}

// Ends a document that an exception left open, so the next print can begin.
class TAbortOnThrow {
public:
    explicit TAbortOnThrow(platform::TPrinter& printer) : m_printer(printer) {}
    ~TAbortOnThrow()
    {
        if (!m_done)
            m_printer.Abort();
    }
    void Done() { m_done = true; }

private:
    platform::TPrinter& m_printer;
    bool m_done = false;
};

} // namespace

void TMainFrm::ConnectPrintHandlers()
{
    Find = new platform::TFindDialog(this);
    Find->setObjectName(QStringLiteral("Find"));
    Find->OnFind = [this] { FindFind(); };

    platform::ConnectClick(PrintMenu, this, &TMainFrm::PrintMenuClick);
    platform::ConnectClick(PrintBtn, this, &TMainFrm::PrintBtnClick);
    platform::ConnectClick(TBItem7, this, &TMainFrm::TBItem7Click);
    platform::ConnectClick(ExportMenu, this, &TMainFrm::ExportMenuClick);
    platform::ConnectClick(FindMenu, this, &TMainFrm::FindMenuClick);
    platform::ConnectClick(FindBtn, this, &TMainFrm::FindBtnClick);
}

QStringList TMainFrm::ExpandTabs(QPlainTextEdit* memo, int width, QChar fill)
{
    platform::TextLines lines = platform::splitLines(platform::RawText(memo));
    printlayout::ExpandTabs(lines.lines, width, fill);
    memo->setPlainText(lines.memoText());
    return lines.lines;
}

void TMainFrm::PrintCurrentItem()
{
    PrintSource->setPlainText(SourceFile->Text());
    const QStringList lines = ExpandTabs(PrintSource, 4, QLatin1Char(' '));

    platform::TPrinter& printer = platform::Printer();
    printer.SetTitle(QStringLiteral("Snippary - ") + TitleLabel->text());
    const int dpi = printer.ResolutionY();
    const int pageWidth = printer.PageWidth();
    const int pageHeight = printer.PageHeight();
    // A font too large for the page prints in the largest size that still leaves a body row on
    // every page above the footer.
    QFont font = SourceFile->font();
    const int points = printlayout::PrintPointSize(font.pointSize(), dpi, pageWidth, pageHeight);
    if (points != font.pointSize())
        font.setPointSize(points);
    printer.SetFont(font, PrintColour(SourceFile));
    const auto g = printlayout::Geometry::Of(points, dpi, pageWidth, pageHeight);

    int row = printlayout::kLaterBodyRow;
    printer.BeginDoc();
    TAbortOnThrow guard(printer);
    QRect band = g.TitleBand();
    printer.DrawCentred(band, TitleLabel->text());
    for (const QString& line : lines) {
        if (row++ == g.L) {
            PrintPageFooter(band, g.lh);
            row = printlayout::kLaterBodyRow;
            printer.NewPage();
        }
        printer.TextOut(0, row * g.lh, line);
    }
    PrintPageFooter(band, g.lh);
    printer.EndDoc();
    guard.Done();

    // Without a printer queue the page went to a file: say where.
    if (const QString file = printer.OutputFile(); !file.isEmpty())
        platform::MessageDlg(this, QStringLiteral("Printed to the file ") + file, QStringLiteral("Print"),
                             platform::MsgIcon::Information, platform::mbOK);
}

void TMainFrm::PrintPageFooter(QRect& band, int lh)
{
    platform::TPrinter& printer = platform::Printer();
    const int pageHeight = printer.PageHeight();
    band.setTop(pageHeight - 2 * lh);
    band.setBottom(pageHeight - lh - 1);
    printer.DrawCentred(band, QStringLiteral("Page %1").arg(printer.PageNumber()));
    printer.Line(QPoint(0, band.top() - 2), QPoint(band.right() + 1, band.top() - 2));
}

void TMainFrm::PrintMenuClick()
{
    // Named before the dialog too, so a file the dialog offers carries this item's title.
    platform::Printer().SetTitle(QStringLiteral("Snippary - ") + TitleLabel->text());
    if (platform::ExecPrintDialog(this))
        PrintCurrentItem();
}

void TMainFrm::PrintBtnClick()
{
    PrintCurrentItem();
}

void TMainFrm::TBItem7Click()
{
    platform::ExecPrinterSetupDialog(this);
}

void TMainFrm::ExportMenuClick()
{
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::Save;
    request.title = QStringLiteral("Export ") + TitleLabel->text();
    request.filter = QStringLiteral("All Files (*.*)|*.*");
    const std::optional<QString> chosen = platform::ExecFileDialog(this, request);
    if (!chosen)
        return;
    // The text and nothing else: a mark the replaced file began with is not the editor's.
    platform::saveMemoText(*chosen, SourceFile->Text(), platform::OldBom::Drop);
}

void TMainFrm::FindMenuClick()
{
    FindBtnClick();
}

void TMainFrm::FindBtnClick()
{
    Find->Execute();
}

void TMainFrm::FindFind()
{
    const QString what = Find->FindText();
    // The editor keeps its text until it changes, so Find Next in a large item searches at once.
    const QString& text = SourceFile->Text();
    if (text.isEmpty())
        return;
    const std::optional<printlayout::Match> match = printlayout::FindFirst(text, what);
    if (!match)
        return;

    // The editor can take the focus only on its page, so that page comes to the front.
    if (PageControl1->isTabVisible(PageControl1->indexOf(TabSheet2)))
        PageControl1->setCurrentWidget(TabSheet2);
    activateWindow();
    SourceFile->setFocus(Qt::OtherFocusReason);
    SourceFile->setTextCursor(SourceFile->CursorForText(match->start, match->length));
}
