// Download of a 100 MB file on loopback through THTTPGet with a progress handler, beside (a) the
// same number of empty synchronous calls to the GUI thread and (b) curl of the same file.
// The server is Python's http.server on 127.0.0.1; run through bench/download.sh.
#include "Httpget.h"

#include "Application.h"
#include "WinInet.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <limits>

namespace {
// 100 MiB; the server's file is written to exactly this size and each download is checked against
// it.
constexpr qint64 FileBytes = 100LL * 1024 * 1024;
QTemporaryDir* g_dir = nullptr;
quint16 g_port = 0;
// Ceiling of FileBytes / 1025, that is 102,301 calls; BM_THTTPGetDownload replaces it with the
// handler's real call count.
qint64 g_syncCalls = (FileBytes + 1024) / 1025;
// Best time in seconds per side: 0 is THTTPGet with progress, 1 the empty synchronous calls, 2
// curl; starting at the maximum lets the first record win.
double g_best[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                    std::numeric_limits<double>::max()};

void record(int which, double seconds)
{
    g_best[which] = std::min(g_best[which], seconds);
}

void download(benchmark::State& state, bool withProgress)
{
    THTTPGet get(nullptr);
    // No port in the URL: main sets the wininet default HTTP port to the server's port.
    get.URL = QStringLiteral("http://127.0.0.1/big.bin");
    get.FileName = g_dir->filePath(QStringLiteral("big~.tmp"));
    get.BinaryData = true;
    get.WaitThread = true;
    qint64 calls = 0;
    qint32 last = 0;
    bool ok = false;
    if (withProgress) {
        // The handlers capture locals by reference, which stay valid because get lives only in
        // this function.
        get.OnProgress = [&](QObject*, qint32, qint32 read) {
            ++calls;
            last = read;
        };
    }
    // The done handler sets ok and replaces last with the reported size, which must equal
    // FileBytes for the iteration to pass.
    get.OnDoneFile = [&](QObject*, const QString&, qint32 size) {
        ok = true;
        last = size;
    };
    for (auto _ : state) {
        calls = 0;
        ok = false;
        QElapsedTimer t;
        t.start();
        get.GetFile();
        // Only the variant with progress enters the best-of summary as THTTPGet.
        if (withProgress)
            record(0, t.nsecsElapsed() / 1e9);
        if (!ok || last != FileBytes)
            state.SkipWithError("download failed");
    }
    if (withProgress) {
        // The last iteration's handler count becomes the number of calls BM_EmptySyncCalls makes;
        // it is registered after this benchmark.
        g_syncCalls = calls;
        state.counters["progress_calls"] = double(calls);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

void BM_THTTPGetDownload(benchmark::State& state)
{
    download(state, true);
}

// The transfer alone, for reading the figures: no progress handler, so no synchronous calls.
void BM_THTTPGetNoProgress(benchmark::State& state)
{
    download(state, false);
}

// A worker that makes n empty blocking calls to the GUI thread, which waits for events meanwhile.
class SyncCaller : public QThread {
public:
    explicit SyncCaller(qint64 n) : m_n(n) {}
    std::atomic<bool> done{false};

protected:
    void run() override
    {
        // Each BlockingQueuedConnection call returns only after the GUI thread has run the empty
        // lambda, so the loop measures round trips.
        for (qint64 i = 0; i < m_n; ++i)
            QMetaObject::invokeMethod(
                qApp, [] {}, Qt::BlockingQueuedConnection);
        // done is set before the last post; that queued wake makes the waiting processEvents
        // return, so the loop sees done.
        done = true;
        QMetaObject::invokeMethod(
            qApp, [] {}, Qt::QueuedConnection); // wake the waiting loop
    }

private:
    qint64 m_n;
};

void BM_EmptySyncCalls(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        SyncCaller caller(g_syncCalls);
        caller.start();
        // Blocks while no events come, and runs the worker's calls as they arrive, until the
        // worker is finished.
        while (!caller.done)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Joins the thread before caller goes out of scope.
        caller.wait();
        record(1, t.nsecsElapsed() / 1e9);
    }
    state.counters["calls"] = double(g_syncCalls);
}

void BM_Curl(benchmark::State& state)
{
    const QString out = g_dir->filePath(QStringLiteral("curl.out"));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QProcess curl;
        // --noproxy * sends curl straight to loopback; unlike THTTPGet, curl is given the port in
        // the URL.
        curl.start(QStringLiteral("curl"),
                   {QStringLiteral("-s"), QStringLiteral("--noproxy"), QStringLiteral("*"), QStringLiteral("-o"), out,
                    QStringLiteral("http://127.0.0.1:%1/big.bin").arg(g_port)});
        if (!curl.waitForFinished(60000) || curl.exitCode() != 0)
            state.SkipWithError("curl failed");
        record(2, t.nsecsElapsed() / 1e9);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}
} // namespace

// Wall time, because the work runs in other threads and in other processes.
BENCHMARK(BM_THTTPGetDownload)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_THTTPGetNoProgress)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptySyncCalls)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Curl)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Cleared before any transfer, so no proxy set in the environment is inherited by the
    // downloads or by curl.
    qunsetenv("http_proxy");
    benchmark::Initialize(&argc, argv);
    platform::TApplication app(argc, argv);

    QTemporaryDir dir;
    g_dir = &dir;
    {
        QFile f(dir.filePath(QStringLiteral("big.bin")));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // A 1 MiB patterned block, written 100 times, makes the file exactly FileBytes long.
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char((i * 131) ^ (i >> 7));
        for (qint64 written = 0; written < FileBytes; written += block.size())
            f.write(block);
    }
    QProcess server;
    // Port 0 lets the system pick a free port; -u unbuffers the server's output, so the banner
    // line arrives at once.
    server.start(QStringLiteral("python3"),
                 {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"),
                  QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), dir.path()});
    QByteArray banner;
    // Reads until the first full line, or until 10 seconds pass with no output.
    while (server.waitForReadyRead(10000)) {
        banner += server.readAllStandardOutput();
        if (banner.contains('\n'))
            break;
    }
    // The chosen port is read from the banner's "port N" text.
    const auto m = QRegularExpression(QStringLiteral("port (\\d+)")).match(QString::fromLatin1(banner));
    if (!m.hasMatch()) {
        std::fprintf(stderr, "http.server did not start: %s\n", banner.constData());
        return 1;
    }
    g_port = m.captured(1).toUShort();
    // Points THTTPGet's port-less URL at this server.
    platform::wininet::seams::setDefaultHttpPort(g_port);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Ends the server once every benchmark has run.
    server.kill();
    server.waitForFinished();

    std::printf("\nbest of each: THTTPGet %.3f s, empty sync calls (a) %.3f s, curl (b) %.3f s\n", g_best[0], g_best[1],
                g_best[2]);
    // The goal compares THTTPGet with progress against the bare cost of as many synchronous calls
    // as its handler made.
    std::printf("THTTPGet / (a) = %.2f (goal <= 1.5), THTTPGet / (b) = %.2f\n", g_best[0] / g_best[1],
                g_best[0] / g_best[2]);
    return 0;
}
