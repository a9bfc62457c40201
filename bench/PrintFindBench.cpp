// Find in a 10 MB item beside a plain QString::indexOf over the same text (and the first find
// after an edit, which copies the editor's text again), and printing a
// 10,000-line item to PDF beside Qt's own QTextDocument::print of the same text. Run through
// bench/run-print-find-bench.sh.
#include "BenchSupport.h"
#include "Unit1.h"

#include "Application.h"
#include "Dialogs.h"
#include "FindDialog.h"
#include "Printer.h"

#include <QDir>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Both are set once in main before any benchmark runs. Every benchmark shares this one main form,
// so each setup replaces the editor text the previous benchmark left.
bench::WorkFolder* g_dir = nullptr;
TMainFrm* g_frm = nullptr;
const QString kNeedle = QStringLiteral("needle_at_the_end");

std::unique_ptr<TMainFrm> startMainFrm()
{
    // Every message request is answered with OK at once, so no box shown during a find or a print
    // can hold up a timed loop.
    bench::answerSplash();
    platform::seams::setMessageResponder([](const platform::MessageRequest&) { return int(platform::mbOK); });
    return std::make_unique<TMainFrm>();
}

// Source-like lines of about 80 characters with tabs, up to the given size or line count.
QString sourceText(qsizetype bytes, int lines)
{
    QString text;
    // A zero bound means no limit on that side. sourceText(10'000'000, 0) adds lines until the
    // text reaches ten million characters, possibly overshooting by one line. sourceText(0,
    // 10'000) adds exactly 10,000 lines.
    for (int i = 0; (bytes == 0 || text.size() < bytes) && (lines == 0 || i < lines); ++i)
        text += QStringLiteral("\tint value_%1 = compute(%1, other_%1);\t// keeps the running total of it\n").arg(i);
    return text;
}

QString editorText()
{
    // Raw text separates blocks with QChar::ParagraphSeparator; turning them into '\n' gives the
    // plain search and Qt's print the lines as the editor holds them.
    QString text = g_frm->SourceFile->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void setupFind()
{
    // The needle sits after the ten million characters, so each search must cross the whole text
    // before it matches.
    g_frm->SourceFile->setPlainText(sourceText(10'000'000, 0) + kNeedle);
    g_frm->Find->SetFindText(kNeedle);
}

void BM_PlainIndexOf10MB(benchmark::State& state)
{
    setupFind();
    const QString text = editorText();
    qsizetype at = 0;
    for (auto _ : state) {
        at = text.indexOf(kNeedle, 0, Qt::CaseSensitive);
        benchmark::DoNotOptimize(at);
    }
    // QString::size counts UTF-16 units, so this is millions of characters rather than bytes.
    state.counters["MB"] = double(text.size()) / 1e6;
}

void BM_FindFind10MB(benchmark::State& state)
{
    setupFind();
    for (auto _ : state)
        g_frm->FindFind();
    // Checked once after the loop: a find that ran but selected something else fails the benchmark
    // instead of reporting a time.
    if (g_frm->SourceFile->textCursor().selectedText() != kNeedle)
        state.SkipWithError("the needle was not selected");
}

// The first Find after an edit copies the editor's text once more.
void BM_FindFindAfterEdit10MB(benchmark::State& state)
{
    setupFind();
    // The cursor starts at position 0 and stays after each inserted "x", so the edits pile up near
    // the start. Each timed FindFind follows a fresh edit, while the edit itself is kept out of
    // the timing.
    QTextCursor cursor(g_frm->SourceFile->document());
    for (auto _ : state) {
        state.PauseTiming();
        cursor.insertText(QStringLiteral("x"));
        state.ResumeTiming();
        g_frm->FindFind();
    }
}

void setupPrint()
{
    g_frm->SourceFile->setPlainText(sourceText(0, 10'000));
    g_frm->TitleLabel->setText(QStringLiteral(" Ten thousand lines"));
}

void BM_PrintCurrentItem10kLines(benchmark::State& state)
{
    setupPrint();
    const QString pdf = g_dir->file(QStringLiteral("ours.pdf"));
    for (auto _ : state) {
        // The output file is set before every print, so each pass writes ours.pdf again.
        platform::Printer().SetOutputFile(pdf);
        g_frm->PrintCurrentItem();
    }
    // The size of the last PDF written, so the two print benchmarks can be compared by output as
    // well as time.
    state.counters["KB"] = double(QFileInfo(pdf).size()) / 1024.0;
}

void BM_QTextDocumentPrint10kLines(benchmark::State& state)
{
    setupPrint();
    const QString pdf = g_dir->file(QStringLiteral("qt.pdf"));
    const QString text = editorText();
    for (auto _ : state) {
        QTextDocument document;
        // Both the document and the printer are rebuilt each pass, so Qt's time includes the
        // layout. The editor's font keeps the two prints on equal terms.
        document.setDefaultFont(g_frm->SourceFile->font());
        document.setPlainText(text);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        document.print(&printer);
    }
    state.counters["KB"] = double(QFileInfo(pdf).size()) / 1024.0;
}

} // namespace

BENCHMARK(BM_PlainIndexOf10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindFind10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindFindAfterEdit10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintCurrentItem10kLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentPrint10kLines)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Set before the application object is made, since Qt picks its platform at construction; no
    // display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::TApplication app(argc, argv);
    bench::WorkFolder dir(app);
    g_dir = &dir;
    // Made once, before the benchmarks run, and kept alive until main returns.
    auto frm = startMainFrm();
    g_frm = frm.get();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
