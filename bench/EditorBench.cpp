// The editor with large items, each beside a bare QPlainTextEdit doing the same in the same run:
// opening a 5 MB item of 70,000 lines, opening a 3 MB item on one line and typing into it.
// Every measurement includes the idle pass and the paint that follow, as a user waits for both.
// Run through bench/run-editor-bench.sh.
#include "BenchSupport.h"
#include "Unit1.h"

#include "Application.h"
#include "Dialogs.h"

#include <QDir>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

bench::WorkFolder* g_dir = nullptr;

// About 75 bytes a line, a few of them with a character outside ASCII.
std::string ManyLines()
{
    std::string text;
    for (int i = 0; i < 70000; ++i) {
        text += "    result_" + std::to_string(i) + " = compute(alpha, beta, gamma) + offset; // step "
                + std::to_string(i % 97) + (i % 50 == 0 ? " caf\xC3\xA9" : "") + "\r\n";
    }
    return text;
}

// Minified script text with no line break at all.
std::string OneLine()
{
    std::string text;
    for (int i = 0; text.size() < 3'000'000; ++i)
        text += "var a" + std::to_string(i) + "=function(b){return b+" + std::to_string(i % 10) + "};";
    return text;
}

const std::string& Text(bool oneLine)
{
    static const std::string many = ManyLines();
    static const std::string one = OneLine();
    return oneLine ? one : many;
}

QString Decoded(bool oneLine)
{
    QString text = QString::fromUtf8(Text(oneLine));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

// Lets the window finish what the last step caused: queued events, the idle rules, the paint.
void Settle(TMainFrm* frm)
{
    QCoreApplication::processEvents();
    if (frm)
        frm->ApplicationEvents1Idle();
    QCoreApplication::processEvents();
}

std::unique_ptr<TMainFrm> StartMainFrm()
{
    bench::answerSplash();
    auto frm = std::make_unique<TMainFrm>();
    frm->show();
    Settle(frm.get());
    return frm;
}

// The bare editor: the same font, wrap mode and size as the main window's, nothing connected.
std::unique_ptr<QPlainTextEdit> BareEditor(const TMainFrm& like)
{
    auto edit = std::make_unique<QPlainTextEdit>();
    edit->setFont(like.SourceFile->font());
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->resize(like.SourceFile->size());
    edit->show();
    Settle(nullptr);
    return edit;
}

void OpenEntry(TMainFrm* frm, int row)
{
    frm->ListView1->clearSelection();
    frm->ListView1->setCurrentItem(frm->ListView1->topLevelItem(row));
    frm->ListView1DblClick();
    Settle(frm);
}

void TypeKey(QWidget* target, TMainFrm* frm)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
    Settle(frm);
}

// Row 0 holds the item of many lines, row 1 the one-line item.
void BM_BareSetPlainText(benchmark::State& state)
{
    auto frm = StartMainFrm();
    auto edit = BareEditor(*frm);
    const QString text = Decoded(state.range(0) != 0);
    for (auto _ : state) {
        edit->setPlainText(text);
        Settle(nullptr);
    }
}

void BM_OpenItem(benchmark::State& state)
{
    auto frm = StartMainFrm();
    for (auto _ : state)
        OpenEntry(frm.get(), int(state.range(0)));
    state.counters["chars"] = double(frm->SourceFile->document()->characterCount());
}

// The first open in a new window, as a user meets it.
void BM_FirstOpen(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto frm = StartMainFrm();
        state.ResumeTiming();
        OpenEntry(frm.get(), int(state.range(0)));
        state.PauseTiming();
        frm.reset();
        state.ResumeTiming();
    }
}

void BM_BareFirstSetPlainText(benchmark::State& state)
{
    auto frm = StartMainFrm();
    const QString text = Decoded(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        auto edit = BareEditor(*frm);
        state.ResumeTiming();
        edit->setPlainText(text);
        Settle(nullptr);
        state.PauseTiming();
        edit.reset();
        state.ResumeTiming();
    }
}

void BM_BareKeyPress(benchmark::State& state)
{
    auto frm = StartMainFrm();
    auto edit = BareEditor(*frm);
    edit->setPlainText(Decoded(state.range(0) != 0));
    edit->setFocus();
    edit->moveCursor(QTextCursor::Start);
    Settle(nullptr);
    for (auto _ : state)
        TypeKey(edit.get(), nullptr);
}

void BM_KeyPress(benchmark::State& state)
{
    auto frm = StartMainFrm();
    OpenEntry(frm.get(), int(state.range(0)));
    frm->activateWindow();
    frm->SourceFile->setFocus();
    frm->SourceFile->moveCursor(QTextCursor::Start);
    Settle(frm.get());
    for (auto _ : state)
        TypeKey(frm->SourceFile, frm.get());
}

} // namespace

BENCHMARK(BM_BareSetPlainText)->ArgName("oneLine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenItem)->ArgName("oneLine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFirstSetPlainText)->ArgName("oneLine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstOpen)->ArgName("oneLine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareKeyPress)->ArgName("oneLine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyPress)->ArgName("oneLine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // A real display may be chosen (QT_QPA_PLATFORM=xcb under Xvfb); offscreen otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::TApplication app(argc, argv);
    bench::WorkFolder dir(app);
    g_dir = &dir;
    QDir(dir.path()).mkpath(QStringLiteral("coffers/Big"));
    dir.write(QStringLiteral("coffers/Big/Lines.cci"), Text(false));
    dir.write(QStringLiteral("coffers/Big/OneLine.cci"), Text(true));
    dir.write(QStringLiteral("coffers.lst"), "Big\r\n");
    dir.write(QStringLiteral("Big.cdb"), "Lines~A~C++~12/31/01~coffers\\Big\\Lines.cci\r\n"
                                         "OneLine~A~JavaScript~12/31/01~coffers\\Big\\OneLine.cci\r\n");

    // The first text layout of the process loads fonts and caches; neither side should pay for it.
    {
        QPlainTextEdit warm;
        warm.show();
        warm.setPlainText(Decoded(false));
        Settle(nullptr);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
