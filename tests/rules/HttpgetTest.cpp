// THTTPGet and its worker against a loopback server that misbehaves on purpose.
#include "HttpFixture.h"
#include "Httpget.h"
#include "WorkDir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <ctime>
#include <memory>
#include <new>
#include <stdexcept>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using testsupport::RecordingServer;
using testsupport::settle;
using testsupport::waitFor;

namespace {
// Records every event of one component.
struct Recorder {
    // One entry per OnProgress call, holding the total and then the bytes read so far.
    std::vector<std::pair<qint32, qint32>> progress;
    QObject* progressSender = nullptr;
    int doneFile = 0, doneString = 0, errors = 0;
    QString file;
    qint32 size = -1;
    QByteArray result;
    // Read inside OnDoneFile, so it shows what the file holds at the moment completion is
    // reported.
    QByteArray fileAtDone;

    // Replaces all four handlers on get; a test that swaps one of them afterwards keeps the other
    // three recording.
    void attach(THTTPGet& get)
    {
        get.OnProgress = [this](QObject* s, qint32 total, qint32 read) {
            progressSender = s;
            progress.emplace_back(total, read);
        };
        get.OnDoneFile = [this](QObject*, const QString& name, qint32 fileSize) {
            ++doneFile;
            file = name;
            size = fileSize;
            QFile f(name);
            if (f.open(QIODevice::ReadOnly))
                fileAtDone = f.readAll();
        };
        get.OnDoneString = [this](QObject*, const QByteArray& r) {
            ++doneString;
            result = r;
        };
        get.OnError = [this](QObject*) { ++errors; };
    }
    // Progress is left out: each request should end in exactly one of these three.
    int events() const { return doneFile + doneString + errors; }
};

// Process CPU time adds up every thread, so a worker that spins while it waits shows up here.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A loopback port whose connections stay pending: it listens, never accepts, and its queue is
// already full, so new connection attempts get no answer.
class PendingPort {
public:
    PendingPort()
    {
        // Binding with port 0 lets the system choose a free port, which getsockname reads back.
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), length);
        ::listen(m_listener, 0);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
        // Non-blocking connects return at once instead of waiting on the full queue.
        for (int& fd : m_fillers) {
            fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&a), length);
        }
        // Gives the system 100 ms to settle the filler connections before a test connects.
        usleep(100000);
    }
    ~PendingPort()
    {
        for (int fd : m_fillers)
            ::close(fd);
        ::close(m_listener);
    }
    quint16 port = 0;

private:
    int m_listener = -1;
    int m_fillers[3] = {-1, -1, -1};
};

QByteArray bytes(int n)
{
    // Each byte depends on its position, so a byte that is lost, added or moved changes the
    // content.
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(i * 7 + 3);
    return b;
}
} // namespace

TEST(SplitURL, Table)
{
    struct Case {
        const char* url;
        const char* host;
        const char* resource;
    };
    const Case cases[] = {
        {"HTTP://srv/dir/new.exe", "srv", "/dir/new.exe"},
        {"srv/dir/", "srv", "/dir/"},
        {"http://srv", "", "srv"},
        {"srv:8080/x", "srv:8080", "/x"},
        {"https://srv/x", "https:", "//srv/x"},
        {"mirror/http://srv/x", "http:", "//srv/x"}, // "http://" anywhere drops the first seven
    };
    for (const Case& c : cases) {
        QString host, resource;
        THTTPGetThread::SplitURL(QString::fromLatin1(c.url), host, resource);
        EXPECT_EQ(host, QString::fromLatin1(c.host)) << c.url;
        EXPECT_EQ(resource, QString::fromLatin1(c.resource)) << c.url;
    }
}

class HTTPGetTest : public HttpFixture {
protected:
    testsupport::TempWorkDir dir{QStringLiteral("update.exe")};
    THTTPGet get{nullptr};
    Recorder rec;

    // Attaches the recorder before starting, so no event can arrive unrecorded.
    void startFile(const char* path, bool binary = true)
    {
        rec.attach(get);
        get.URL = url(path);
        get.FileName = dir.file(QStringLiteral("out~.tmp"));
        get.BinaryData = binary;
        get.GetFile();
    }
    void startString(const char* path)
    {
        rec.attach(get);
        get.URL = url(path);
        get.GetString();
    }
    void finish()
    {
        // Waits for a final event and also for Busy() to clear, because a handler can run while
        // the request still counts as busy.
        ASSERT_TRUE(waitFor([&] { return rec.events() > 0 && !get.Busy(); }));
    }
};

TEST_F(HTTPGetTest, EmptyFileWithContentLengthZero)
{
    // The old contents show that an empty download truncates the target instead of leaving it
    // alone.
    dir.write(QStringLiteral("out~.tmp"), "old contents");
    server.on("/empty", {RecordingServer::response(200, "")});
    startFile("/empty");
    finish();
    EXPECT_EQ(rec.doneFile, 1);
    EXPECT_EQ(rec.size, 0);
    // With nothing to read, no progress is reported at all.
    EXPECT_TRUE(rec.progress.empty());
    EXPECT_TRUE(dir.exists(QStringLiteral("out~.tmp")));
    EXPECT_EQ(dir.read(QStringLiteral("out~.tmp")), QByteArray());
}

TEST_F(HTTPGetTest, FileOf3000BytesReportsRisingProgressAndIsClosedAtDone)
{
    const QByteArray body = bytes(3000);
    server.on("/new.exe", {RecordingServer::response(200, body)});
    startFile("/new.exe");
    finish();
    ASSERT_EQ(rec.doneFile, 1);
    EXPECT_EQ(rec.size, 3000);
    EXPECT_EQ(rec.file, dir.file(QStringLiteral("out~.tmp")));
    EXPECT_EQ(rec.fileAtDone, body);
    // Steps are at most 1025 bytes, so 3000 bytes need at least 3 reports; each one carries the
    // header's length as its total.
    ASSERT_GE(rec.progress.size(), 3u);
    qint32 last = 0;
    for (auto [total, read] : rec.progress) {
        EXPECT_EQ(total, 3000);
        EXPECT_GT(read, last);
        EXPECT_LE(read - last, 1025);
        last = read;
    }
    EXPECT_EQ(last, 3000);
    EXPECT_NE(rec.progressSender, &get); // the worker thread is the sender
}

TEST_F(HTTPGetTest, StringBodiesKeepEveryByte)
{
    struct Case {
        QByteArray body;
        bool withLength;
        bool ok;
    };
    // Zero bytes inside a body are kept; without a length, the body ends where the server closes;
    // an empty body fails with or without a length.
    const Case cases[] = {
        {"7", true, true},
        {QByteArray("a\0b\0\0c", 6), true, true},
        {"no length header", false, true},
        {"", true, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        server.on("/v", {RecordingServer::response(200, c.body, c.withLength)});
        rec = Recorder();
        startString("/v");
        finish();
        EXPECT_EQ(rec.doneString, c.ok ? 1 : 0) << c.body.constData();
        EXPECT_EQ(rec.errors, c.ok ? 0 : 1) << c.body.constData();
        if (c.ok) {
            EXPECT_EQ(rec.result, c.body);
        }
    }
}

// GetString hands over the body of a 404 as its result, whereas a file request ends in error on
// the same status.
TEST_F(HTTPGetTest, GetStringDeliversAnErrorPage)
{
    server.on("/v", {RecordingServer::response(404, "<h1>gone</h1>")});
    startString("/v");
    finish();
    EXPECT_EQ(rec.doneString, 1);
    EXPECT_EQ(rec.result, QByteArray("<h1>gone</h1>"));
}

TEST_F(HTTPGetTest, InterimHeadsAreSkipped)
{
    // The 100 Continue head is read past, and the 200 response after it is used.
    server.on("/v", {"HTTP/1.1 100 Continue\r\n\r\n" + RecordingServer::response(200, "7")});
    startString("/v");
    finish();
    EXPECT_EQ(rec.doneString, 1);
    EXPECT_EQ(rec.result, QByteArray("7"));
}

TEST_F(HTTPGetTest, FileFailuresLeaveNoNewFileBehind)
{
    // Each reply must end in exactly one OnError without creating or emptying the target.
    const QByteArray replies[] = {
        RecordingServer::response(200, "body without a length", false),
        RecordingServer::response(404, "<h1>error page, never a program</h1>"),
        RecordingServer::response(500, ""),
        "HTTP/1.0 200 OK\r\nContent-Length: abc\r\n\r\nxyz",
        "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
        "this is not HTTP at all\r\n\r\n",
    };
    for (bool existing : {false, true}) {
        for (const QByteArray& reply : replies) {
            // Each case starts from a known state: either no target, or one holding "previous".
            QFile::remove(dir.file(QStringLiteral("out~.tmp")));
            if (existing)
                dir.write(QStringLiteral("out~.tmp"), "previous");
            server.on("/f", {reply});
            rec = Recorder();
            startFile("/f");
            finish();
            EXPECT_EQ(rec.errors, 1) << reply.constData();
            EXPECT_EQ(rec.events(), 1);
            // The target exists afterwards only if it existed before, and then it is unchanged.
            EXPECT_EQ(dir.exists(QStringLiteral("out~.tmp")), existing) << reply.constData();
            if (existing) {
                EXPECT_EQ(dir.read(QStringLiteral("out~.tmp")), QByteArray("previous"));
            }
        }
    }
}

TEST_F(HTTPGetTest, ShortBodyFailsAndKeepsWhatArrived)
{
    // Content-Length promises 100 bytes but only 50 arrive; unlike the refused replies above, the
    // target was written and keeps those 50.
    server.on("/f", {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n" + QByteArray(50, 'x')});
    startFile("/f");
    finish();
    EXPECT_EQ(rec.errors, 1);
    EXPECT_EQ(dir.read(QStringLiteral("out~.tmp")), QByteArray(50, 'x'));
}

// With BinaryData false, the kind of reply that fails above for lacking a length is complete once
// the server closes.
TEST_F(HTTPGetTest, WithoutLengthAndBinaryDataFalseAFileIsWholeWhenTheServerCloses)
{
    server.on("/f", {RecordingServer::response(200, bytes(2000), false)});
    startFile("/f", false);
    finish();
    EXPECT_EQ(rec.doneFile, 1);
    EXPECT_EQ(dir.read(QStringLiteral("out~.tmp")), bytes(2000));
}

TEST_F(HTTPGetTest, EndlessTextFailsAtItsBoundAndTheWorkerHangsUp)
{
    // Status 200 and a body that never ends, without a length or with one past the bound.
    server.endlessCap = qint64(16) << 20;
    const QByteArray heads[] = {
        "HTTP/1.0 200 OK\r\n\r\n",
        "HTTP/1.0 200 OK\r\nContent-Length: 2000000000\r\n\r\n",
    };
    for (const QByteArray& head : heads) {
        server.on("/v", {head, false, "2"});
        rec = Recorder();
        rec.attach(get);
        qsizetype held = 0;
        // The worker waits while this handler runs, so StringResult can be read here to record the
        // largest buffer it held.
        get.OnProgress = [&](QObject* sender, qint32, qint32) {
            held = std::max(held, qobject_cast<THTTPGetThread*>(sender)->StringResult.size());
        };
        get.URL = url("/v");
        get.GetString();
        ASSERT_TRUE(waitFor([&] { return rec.events() > 0 && !get.Busy(); }, 20000)) << head.constData();
        EXPECT_EQ(rec.errors, 1) << head.constData();
        EXPECT_LE(held, THTTPGet::MaxStringSize);
    }
    settle(100);
    // The server streamed less than its cap, so the worker closed the connection rather than
    // reading on.
    EXPECT_LT(server.streamed(), server.endlessCap);
}

TEST_F(HTTPGetTest, WhatIsThrownInsideTheRequestEndsItInError)
{
    server.on("/f", {RecordingServer::response(200, bytes(3000))});
    // SyncFile is static, so it is reset to nullptr right after the request and later tests never
    // meet the throwing hook.
    THTTPGetThread::SyncFile = [](int) -> int { throw std::bad_alloc(); };
    startFile("/f");
    finish();
    THTTPGetThread::SyncFile = nullptr;
    EXPECT_EQ(rec.errors, 1);
    EXPECT_EQ(rec.events(), 1);
    EXPECT_EQ(dir.read(QStringLiteral("out~.tmp")), bytes(3000)); // kept as far as it was written
}

TEST_F(HTTPGetTest, AbortOfAStalledServerEndsInExactlyOneError)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"no reply at all", {}},
        {"head and part of the body", "HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(10, 'x')},
    };
    for (const Case& c : cases) {
        server.on("/stall", {c.bytes, true});
        rec = Recorder();
        const int before = int(server.requests().size());
        startFile("/stall");
        // Aborts only once the request has reached the server, then gives the worker 100 ms more
        // to be waiting.
        ASSERT_TRUE(waitFor([&] { return server.requests().size() > before; })) << c.name;
        settle(100);
        get.Abort();
        ASSERT_TRUE(waitFor([&] { return !get.Busy(); }, 3000)) << c.name;
        // The extra pause catches a late second event if one comes.
        settle(150);
        EXPECT_EQ(rec.errors, 1) << c.name;
        EXPECT_EQ(rec.events(), 1) << c.name;
    }
}

TEST_F(HTTPGetTest, SecondCallWhileBusyIsIgnored)
{
    server.on("/f", {RecordingServer::response(200, "abc")});
    startFile("/f");
    // Both calls come while the first request is busy; the server sees one request and the
    // recorder sees one event.
    get.GetFile();
    get.GetString();
    finish();
    settle(100);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(rec.events(), 1);
}

TEST_F(HTTPGetTest, GetStringFromItsOwnDoneEventIsIgnored)
{
    server.on("/v", {RecordingServer::response(200, "2")});
    bool busyInside = false;
    rec.attach(get);
    get.OnDoneString = [&](QObject*, const QByteArray&) {
        ++rec.doneString;
        // Busy() is still true inside the done handler, which is why the nested GetString is
        // ignored.
        busyInside = get.Busy();
        get.GetString();
    };
    get.URL = url("/v");
    get.GetString();
    finish();
    settle(100);
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(rec.doneString, 1);
}

TEST_F(HTTPGetTest, WaitThreadReturnsAfterTheCompletionEvent)
{
    server.on("/f", {RecordingServer::response(200, bytes(5000))});
    server.on("/v", {RecordingServer::response(200, "9")});
    // With WaitThread set, GetFile and GetString return only after their completion event, so the
    // checks need no finish().
    get.WaitThread = true;
    startFile("/f");
    EXPECT_EQ(rec.doneFile, 1);
    EXPECT_FALSE(get.Busy());
    startString("/v");
    EXPECT_EQ(rec.doneString, 1);
    EXPECT_EQ(rec.result, QByteArray("9"));
}

TEST_F(HTTPGetTest, DestroyedMidRequestNothingArrivesAfterwards)
{
    // The server sends 1500 of the 5000 bytes it promised and stalls, keeping the request open.
    server.on("/stall", {"HTTP/1.0 200 OK\r\nContent-Length: 5000\r\n\r\n" + bytes(1500), true});
    auto owned = std::make_unique<THTTPGet>(nullptr);
    // The counter is shared with the handlers so it stays valid whoever holds them; errors and
    // completions add 1000 so that a late one stands out from progress calls.
    auto calls = std::make_shared<int>(0);
    owned->OnProgress = [calls](QObject*, qint32, qint32) { ++*calls; };
    owned->OnError = [calls](QObject*) { *calls += 1000; };
    owned->OnDoneFile = [calls](QObject*, const QString&, qint32) { *calls += 1000; };
    owned->URL = url("/stall");
    owned->FileName = dir.file(QStringLiteral("out~.tmp"));
    owned->BinaryData = true;
    owned->GetFile();
    ASSERT_TRUE(waitFor([&] { return *calls > 0; }));
    const int seen = *calls;
    // Destroying the component mid-request must stop every event, progress included.
    owned.reset();
    settle(400);
    EXPECT_EQ(*calls, seen);
}

TEST_F(HTTPGetTest, ProgressHandlerReadsWhatTheWorkerHasReceivedSoFar)
{
    // The worker waits while the handler runs, so the handler may read its buffer: it holds
    // exactly the bytes reported.
    const QByteArray body = bytes(6000);
    server.on("/v", {RecordingServer::response(200, body)});
    int checked = 0;
    rec.attach(get);
    get.OnProgress = [&](QObject* sender, qint32 total, qint32 read) {
        auto* worker = qobject_cast<THTTPGetThread*>(sender);
        ASSERT_NE(worker, nullptr);
        EXPECT_EQ(total, 6000);
        // BytesRead matches the reported count, and StringResult is exactly that prefix of the
        // body.
        EXPECT_EQ(worker->BytesRead, read);
        EXPECT_EQ(worker->StringResult, body.left(read));
        ++checked;
    };
    get.URL = url("/v");
    get.GetString();
    finish();
    EXPECT_EQ(rec.result, body);
    // With at most 1025 bytes per step, 6000 bytes need at least 6 reports, since 5 steps reach
    // only 5125.
    EXPECT_GE(checked, 6);
}

TEST_F(HTTPGetTest, ProgressHandlerThatThrowsEndsInError)
{
    server.on("/f", {RecordingServer::response(200, bytes(3000))});
    startFile("/f");
    get.OnProgress = nullptr; // later changes do not reach the running request
    // Cleared here, so any entry found at the end came from the handler the request started with.
    rec.progress.clear();
    finish();
    EXPECT_EQ(rec.doneFile, 1);
    EXPECT_FALSE(rec.progress.empty());

    rec = Recorder();
    rec.attach(get);
    // A handler that throws ends the request in error.
    get.OnProgress = [](QObject*, qint32, qint32) { throw std::runtime_error("handler failed"); };
    get.GetFile();
    finish();
    EXPECT_EQ(rec.errors, 1);
}

TEST_F(HTTPGetTest, RequestLineAndHeaders)
{
    server.on("/dir/new.exe", {RecordingServer::response(200, "x")});
    // AcceptTypes and UseCache stay as constructed: their defaults are what the first request sends.
    get.Agent = QStringLiteral(" Updater...");
    get.Referer = QStringLiteral("http://ref/");
    startString("/dir/new.exe");
    finish();
    get.UseCache = true;
    get.Agent.clear();
    get.Referer.clear();
    get.GetString();
    ASSERT_TRUE(waitFor([&] { return rec.doneString == 2 && !get.Busy(); }));

    const QByteArray first = server.requests().value(0);
    EXPECT_TRUE(first.startsWith("GET /dir/new.exe HTTP/1.0\r\n")) << first.constData();
    // Host carries only the address, without the port the server listens on.
    EXPECT_TRUE(first.contains("\r\nHost: 127.0.0.1\r\n"));
    EXPECT_TRUE(first.contains("\r\nUser-Agent:  Updater...\r\n"));
    EXPECT_TRUE(first.contains("\r\nAccept: */*\r\n"));
    EXPECT_TRUE(first.contains("\r\nReferer: http://ref/\r\n"));
    EXPECT_TRUE(first.contains("\r\nPragma: no-cache\r\n"));
    const QByteArray second = server.requests().value(1);
    EXPECT_FALSE(second.contains("User-Agent"));
    EXPECT_FALSE(second.contains("Referer"));
    EXPECT_FALSE(second.contains("Pragma"));
}

TEST_F(HTTPGetTest, UrlTextCannotInjectHeaders)
{
    startString("/a b\r\nX-Injected: 1");
    finish();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(server.requests().first().contains("\r\nX-Injected"));
    // Space, CR and LF in the URL are percent-encoded into the target, so the text stays on the
    // request line; the colon is left as it is.
    EXPECT_EQ(server.target(0), QByteArray("/a%20b%0D%0AX-Injected:%201"));
}

TEST_F(HTTPGetTest, EmptyHostFailsWithoutARequest)
{
    rec.attach(get);
    // By the SplitURL rules this gives an empty host, which fails before any connection.
    get.URL = QStringLiteral("http://srv");
    get.GetString();
    finish();
    EXPECT_EQ(rec.errors, 1);
    get.URL = QStringLiteral("srv:8080/x"); // no such host name: the port is never split off
    get.GetString();
    ASSERT_TRUE(waitFor([&] { return rec.errors == 2 && !get.Busy(); }));
    // Neither URL reached the server.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HTTPGetTest, RefusedConnectionFailsAtOnce)
{
    rec.attach(get);
    get.URL = QStringLiteral("http://127.0.0.1:1/x"); // nothing listens on port 1
    QElapsedTimer timer;
    timer.start();
    get.GetString();
    ASSERT_TRUE(waitFor([&] { return rec.errors == 1 && !get.Busy(); }, 3000));
    // A refused connection ends in well under 2 seconds instead of waiting out a timeout.
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(rec.events(), 1);
}

TEST_F(HTTPGetTest, PendingConnectionWaitsWithoutBurningCpuAndEndsAtAbort)
{
    PendingPort pending;
    rec.attach(get);
    get.URL = QStringLiteral("http://127.0.0.1:%1/x").arg(pending.port);
    const double before = cpuSeconds();
    get.GetString();
    // After a second with the connect pending, get is still busy and the whole process has used
    // under 0.4 s of CPU, so the wait does not spin.
    QThread::msleep(1000);
    EXPECT_TRUE(get.Busy()) << "the connection did not stay pending";
    EXPECT_LT(cpuSeconds() - before, 0.4);
    get.Abort();
    ASSERT_TRUE(waitFor([&] { return !get.Busy(); }, 3000));
    settle(100);
    EXPECT_EQ(rec.errors, 1);
    EXPECT_EQ(rec.events(), 1);
}

TEST_F(HTTPGetTest, FollowsHttpRedirectsOfAGet)
{
    server.on("/old", {RecordingServer::response(302, "", true, "Location: /dir/new\r\n")});
    // The relative "newer" resolves against /dir/new to /dir/newer, which is the third request.
    server.on("/dir/new", {RecordingServer::response(301, "", true, "Location: newer\r\n")});
    server.on("/dir/newer", {RecordingServer::response(200, "final")});
    server.on("/secure", {RecordingServer::response(302, "", true, "Location: https://127.0.0.1/x\r\n")});
    server.on("/loop", {RecordingServer::response(302, "", true, "Location: /loop\r\n")});
    startFile("/old");
    finish();
    EXPECT_EQ(rec.doneFile, 1);
    EXPECT_EQ(dir.read(QStringLiteral("out~.tmp")), QByteArray("final"));
    EXPECT_EQ(server.target(2), QByteArray("/dir/newer"));

    // A redirect to https and a redirect to itself both end in error.
    for (const char* path : {"/secure", "/loop"}) {
        rec = Recorder();
        startFile(path);
        finish();
        EXPECT_EQ(rec.errors, 1) << path;
    }
}

TEST_F(HTTPGetTest, SystemProxyFromTheEnvironment)
{
    // The proxy is the local server, and the user and password in its URL must travel with the
    // request.
    qputenv("http_proxy", "http://u:p@127.0.0.1:" + QByteArray::number(server.port()));
    server.on("/ver.txt", {RecordingServer::response(200, "3")});
    rec.attach(get);
    get.URL = QStringLiteral("http://updates.example/ver.txt");
    get.GetString();
    finish();
    qunsetenv("http_proxy");
    EXPECT_EQ(rec.result, QByteArray("3"));
    // Through the proxy, the target is the whole URL and the host name is never looked up.
    EXPECT_EQ(server.target(0), QByteArray("http://updates.example/ver.txt"));
    // The proxy URL's user and password arrive as a Basic Proxy-Authorization header.
    EXPECT_TRUE(server.requests().value(0).contains("\r\nProxy-Authorization: Basic dTpw\r\n"));
}

TEST_F(HTTPGetTest, HostsThatAreNoNameNeverReachTheProxy)
{
    // Through a proxy no lookup stops a bad host: only the host check does.
    qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(server.port()));
    server.on("/x", {RecordingServer::response(200, "reached")});
    struct Case {
        const char* host;
        bool valid;
    };
    // Names of letters, digits, '_', '-' and inner dots pass, and so does a bracketed IPv6
    // address; a leading '-', a trailing dot, spaces, control characters, broken or empty
    // brackets, text after them, a non-hex digit and non-ASCII letters fail.
    const Case cases[] = {
        {"updates.example", true}, {"a", true},          {"my_host-2.example", true},
        {"[::1]", true},           {"-srv", false},      {"srv.", false},
        {"sr v", false},           {"srv\n", false},     {"srv\r\nX: 1", false},
        {"[::1", false},           {"[]", false},        {"[::1]x", false},
        {"[g::1]", false},         {"h\xc3\xa9", false},
    };
    for (const Case& c : cases) {
        rec = Recorder();
        rec.attach(get);
        const int before = int(server.requests().size());
        get.URL = QStringLiteral("http://") + QString::fromUtf8(c.host) + QStringLiteral("/x");
        get.GetString();
        ASSERT_TRUE(waitFor([&] { return rec.events() > 0 && !get.Busy(); })) << c.host;
        EXPECT_EQ(rec.doneString, c.valid ? 1 : 0) << c.host;
        // A refused host sends nothing to the proxy.
        EXPECT_EQ(int(server.requests().size()) - before, c.valid ? 1 : 0) << c.host;
    }
    qunsetenv("http_proxy");
}
