// Loading a large coffer: LoadCofferData beside a plain read-and-split of the same file, the main
// window's start-up work after the splash, the shut-down with 100,000 items (one entry renamed
// before each) beside a plain atomic write of the index bytes, and (with --peak-memory) the peak
// memory of a 100,000 item coffer. Run through bench/run-coffer-bench.sh.
#include "BenchSupport.h"
#include "Unit1.h"

#include "Application.h"
#include "Dialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Set by main before any benchmark runs; every helper resolves its file names through it.
bench::WorkFolder* g_dir = nullptr;

// A realistic index line is about 80 bytes.
void writeIndex(const QString& name, int lines)
{
    // Each line has five '~' fields and ends in CR LF, the layout BM_PlainReadAndSplit parses;
    // item i names its own .cci path, so every title and path is distinct.
    std::ofstream out(g_dir->file(name).toStdString(), std::ios::binary);
    for (int i = 0; i < lines; ++i)
        out << "Item number " << i << " with a title~Some Author Name~C++~12/31/01~coffers\\Big\\Item number " << i
            << " with a title.cci\r\n";
}

std::unique_ptr<TMainFrm> startMainFrm(qint64* afterSplashNs = nullptr)
{
    // The timer starts inside the splash responder, after the splash's timer ticks, so the elapsed
    // time covers only the construction work that runs after the splash.
    QElapsedTimer timer;
    bench::answerSplash([&timer] { timer.start(); });
    auto frm = std::make_unique<TMainFrm>();
    if (afterSplashNs)
        *afterSplashNs = timer.nsecsElapsed();
    return frm;
}

void BM_PlainReadAndSplit(benchmark::State& state)
{
    const std::string path = g_dir->file(QStringLiteral("Big.cdb")).toStdString();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string text = buffer.str();
        std::vector<std::vector<std::string>> rows;
        size_t start = 0;
        // Splits on LF and drops one trailing CR, so CR LF and LF lines parse alike; a last line
        // without LF still becomes a row.
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::vector<std::string> fields;
            size_t f = 0;
            while (f <= line.size()) {
                size_t t = line.find('~', f);
                if (t == std::string::npos)
                    t = line.size();
                // Empty fields are dropped, because t equals f there: "a~~b" gives {"a", "b"}.
                if (t > f)
                    fields.push_back(line.substr(f, t - f));
                f = t + 1;
            }
            rows.push_back(std::move(fields));
            start = end + 1;
        }
        // Keeps the compiler from discarding the parsed rows as unused.
        benchmark::DoNotOptimize(rows);
    }
}

void BM_LoadCofferData(benchmark::State& state)
{
    // One window is built outside the loop, so only the reload of Big.cdb is timed; the relative
    // name resolves because the work folder is current.
    auto frm = startMainFrm();
    for (auto _ : state)
        frm->LoadCofferData(QStringLiteral("Big.cdb"));
    state.counters["items"] = frm->ListView1->topLevelItemCount();
}

void BM_StartupAfterSplash10k(benchmark::State& state)
{
    // coffers.lst names the coffer that start-up loads; Medium.cdb has the 10,000 lines the name
    // refers to.
    QFile::remove(QStringLiteral("coffers.lst"));
    g_dir->write(QStringLiteral("coffers.lst"), "Medium\r\n");
    for (auto _ : state) {
        qint64 ns = 0;
        auto frm = startMainFrm(&ns);
        // Manual time: only the span from the splash's end to the constructor's return is
        // reported, and the window's destruction is paused as well.
        state.SetIterationTime(double(ns) / 1e9);
        state.PauseTiming();
        frm.reset();
        state.ResumeTiming();
    }
    // Removed so that no later start-up in this run finds this list.
    QFile::remove(QStringLiteral("coffers.lst"));
}

void BM_PlainAtomicWrite(benchmark::State& state)
{
    // Big.cdb's bytes are read once; each iteration replaces Plain.cdb through a QSaveFile commit,
    // the baseline for the index write done by the close.
    QFile in(g_dir->file(QStringLiteral("Big.cdb")));
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll();
    const QString target = g_dir->file(QStringLiteral("Plain.cdb"));
    for (auto _ : state) {
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            state.SkipWithError("write failed");
    }
}

void BM_FormClose100k(benchmark::State& state)
{
    // Big.cdb is the coffer opened at start-up, so the window holds 100,000 items.
    g_dir->write(QStringLiteral("coffers.lst"), "Big\r\n");
    auto frm = startMainFrm();
    // Shown and given an event pass before the loop, so LeftSide reads the pane's laid-out width
    // rather than the stored one.
    frm->show();
    QCoreApplication::processEvents();
    // One entry in the middle is renamed before every close, so the index really must be written.
    platform::TListItem renamed = frm->ListView1->topLevelItem(frm->ListView1->topLevelItemCount() / 2);
    const QString title = renamed->text(0);
    bool odd = false;
    for (auto _ : state) {
        state.PauseTiming();
        // Alternating the suffix makes each title differ from the one that the previous close
        // wrote.
        odd = !odd;
        renamed->setText(0, odd ? title + QStringLiteral(" (renamed)") : title);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        // Only FormClose and the events it queued are timed.
        frm->FormClose();
        QCoreApplication::processEvents();
        state.PauseTiming();
        // FormClose switches to BrowserTab; switching back, untimed, makes every iteration start
        // from the coffer tab.
        frm->TabPages->setCurrentWidget(frm->CofferTab);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["items"] = frm->ListView1->topLevelItemCount();
    QFile::remove(QStringLiteral("coffers.lst"));
}

} // namespace

BENCHMARK(BM_PlainReadAndSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCofferData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainAtomicWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormClose100k)->Unit(benchmark::kMillisecond);
// Five iterations only, since each one builds and destroys a whole main window.
BENCHMARK(BM_StartupAfterSplash10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    // The offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::TApplication app(argc, argv);
    bench::WorkFolder dir(app);
    g_dir = &dir;
    // Both indexes are written once, before any benchmark: Big.cdb with 100,000 lines, Medium.cdb
    // with 10,000.
    writeIndex(QStringLiteral("Big.cdb"), 100000);
    writeIndex(QStringLiteral("Medium.cdb"), 10000);

    // --peak-memory replaces the benchmark run: it prints the high-water mark after one 100,000
    // item start-up beside the mark taken before it.
    if (argc > 1 && std::string(argv[1]) == "--peak-memory") {
        const long before = bench::PeakKiB();
        dir.write(QStringLiteral("coffers.lst"), "Big\r\n");
        auto frm = startMainFrm();
        std::printf("items loaded: %d\npeak memory: %.1f MB (%.1f MB before the main window)\n",
                    frm->ListView1->topLevelItemCount(), double(bench::PeakKiB()) / 1024.0, double(before) / 1024.0);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
