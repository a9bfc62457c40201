#include "Httpget.h"

#include "Guard.h"
#include "WinInet.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <vector>

#include <unistd.h>

using namespace platform::wininet;

const char* const THTTPGet::DefaultAgent = "THTTPGet/1.1";

namespace {
constexpr DWORD BlockSize = 1025;

HINTERNET H(void* p)
{
    return static_cast<HINTERNET>(p);
}
} // namespace

bool StrToInt32(const QByteArray& text, qint32& value)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return false;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * base + d;
        if (v > qint64(INT32_MAX) + 1)
            return false;
    }
    v = negative ? -v : v;
    if (v > INT32_MAX || v < INT32_MIN)
        return false;
    value = qint32(v);
    return true;
}

// ---- THTTPGetThread

std::atomic<int> THTTPGetThread::s_running{0};

THTTPGetThread::THTTPGetThread(const QString& AcceptTypes_, const QString& Agent_, const QString& URL_,
                               const QString& FileName_, const QString& UserName_, const QString& Password_,
                               const QString& PostQuery_, const QString& Referer_, bool BinaryData_, bool UseCache_,
                               TOnProgressEvent OnProgress_, bool ToFile_)
{
    // Created suspended: it runs only once start() is called. It frees itself once done; not
    // through QThread::finished, whose emission on the worker still reads this object while the
    // GUI thread could already be freeing it.
    ++s_running;
    AcceptTypes = AcceptTypes_;
    Agent = Agent_;
    URL = URL_;
    FileName = FileName_;
    UserName = UserName_;
    Password = Password_;
    PostQuery = PostQuery_;
    Referer = Referer_;
    BinaryData = BinaryData_;
    UseCache = UseCache_;
    OnProgress = std::move(OnProgress_);
    ToFile = ToFile_;
}

THTTPGetThread::~THTTPGetThread()
{
    // The worker may still be on its way out of run().
    wait();
    --s_running;
}

void THTTPGetThread::SplitURL(const QString& URL, QString& Host, QString& Resource)
{
    QString rest = URL;
    if (rest.toLower().contains(QLatin1String("http://")))
        rest.remove(0, 7);
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0) {
        Host.clear();
        Resource = rest;
        return;
    }
    Host = rest.left(slash + 1);
    Resource = rest.mid(slash);
    if (Host.endsWith(u'/'))
        Host.chop(1);
}

void THTTPGetThread::Terminate()
{
    m_terminated = true;
}

void THTTPGetThread::Synchronize(const std::function<void()>& fn)
{
    if (!QCoreApplication::instance())
        return;
    const std::shared_ptr<SyncCall> sync = m_sync;
    std::unique_lock lock(sync->lock);
    sync->call = &fn;
    // A call by name carries no data of ours across; this object lives on the GUI thread.
    if (!QMetaObject::invokeMethod(this, "RunSynchronized", Qt::QueuedConnection)) {
        sync->call = nullptr;
        return;
    }
    sync->done.wait(lock, [&] { return sync->call == nullptr; });
}

void THTTPGetThread::RunSynchronized()
{
    SyncCall& sync = *m_sync;
    std::lock_guard lock(sync.lock);
    // Released even when the call throws.
    struct Release {
        SyncCall& sync;
        ~Release()
        {
            sync.call = nullptr;
            sync.done.notify_all();
        }
    } release{sync};
    if (sync.call)
        (*sync.call)();
}

void THTTPGetThread::run()
{
    Execute();
    Synchronize([this] {
        // Queued on the GUI thread, so the delete comes after this call, also when it throws.
        deleteLater();
        if (OnTerminate && !Detached)
            OnTerminate(this);
    });
}

void THTTPGetThread::UpdateProgress()
{
    // On the GUI thread; an exception here ends the request.
    if (Detached || !OnProgress)
        return;
    try {
        OnProgress(this, FileSize, BytesRead);
    } catch (...) {
        m_progressFailed = true;
    }
}

void THTTPGetThread::CloseHandles()
{
    InternetCloseHandle(H(m_request));
    InternetCloseHandle(H(m_connection));
    InternetCloseHandle(H(m_session));
    m_request = m_connection = m_session = nullptr;
}

void THTTPGetThread::Execute()
{
    QFile file;
    bool ok = true;
    // Opens, sends, reads the length and the body; returns with ok false once terminated or on failure.
    const auto request = [&] {
        QString host, resource;
        SplitURL(URL, host, resource);
        if (Terminated()) {
            ok = false;
            return;
        }
        const QByteArray agent = Agent.toLocal8Bit();
        m_session = InternetOpenA(agent.isEmpty() ? nullptr : agent.constData(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr,
                                  nullptr, 0);
        InternetSetCancelFlag(H(m_session), &m_terminated);
        const QByteArray hostBytes = host.toLocal8Bit(), user = UserName.toLocal8Bit(),
                         password = Password.toLocal8Bit();
        m_connection = InternetConnectA(H(m_session), hostBytes.constData(), INTERNET_DEFAULT_HTTP_PORT,
                                        user.constData(), password.constData(), INTERNET_SERVICE_HTTP, 0, 0);
        const bool post = !PostQuery.isEmpty();
        const DWORD flags = UseCache ? 0 : INTERNET_FLAG_RELOAD;
        const QByteArray res = resource.toLocal8Bit(), referer = Referer.toLocal8Bit(),
                         accept = AcceptTypes.toLocal8Bit();
        const char* acceptTypes[] = {accept.constData(), nullptr};
        m_request = HttpOpenRequestA(H(m_connection), post ? "POST" : "GET", res.constData(), "HTTP/1.0",
                                     referer.constData(), acceptTypes, flags, 0);
        if (post) {
            const QByteArray body = PostQuery.toLocal8Bit();
            HttpSendRequestA(H(m_request), "Content-Type: application/x-www-form-urlencoded", 47, body.constData(),
                             DWORD(body.size()));
        } else {
            HttpSendRequestA(H(m_request), nullptr, 0, nullptr, 0);
        }
        if (Terminated()) {
            ok = false;
            return;
        }
        std::vector<char> buffer(1024);
        DWORD length = DWORD(buffer.size());
        ok = HttpQueryInfoA(H(m_request), HTTP_QUERY_CONTENT_LENGTH, buffer.data(), &length, nullptr);
        if (Terminated()) {
            ok = false;
            return;
        }
        if (!ok && BinaryData)
            return;
        if (ToFile) {
            // An error page must never become the downloaded file.
            char status[16];
            DWORD statusLength = sizeof status;
            if (!HttpQueryInfoA(H(m_request), HTTP_QUERY_STATUS_CODE, status, &statusLength, nullptr)
                || status[0] != '2') {
                ok = false;
                return;
            }
        }
        const bool hasLength = ok;
        if (hasLength && !StrToInt32(QByteArray(buffer.data(), length), FileSize)) {
            ok = false;
            return;
        }
        if (!ToFile && hasLength && FileSize > THTTPGet::MaxStringSize) {
            ok = false;
            return;
        }
        BytesRead = 0;
        if (ToFile) {
            file.setFileName(FileName);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                ok = false;
                return;
            }
        } else {
            StringResult.clear();
        }
        char block[BlockSize];
        bool cleanEnd = true;
        for (;;) {
            if (Terminated()) {
                ok = false;
                return;
            }
            if (!InternetReadFile(H(m_request), block, BlockSize, &BytesToRead)) {
                cleanEnd = false;
                break;
            }
            if (BytesToRead == 0)
                break;
            // Past the bound the peer is refused, not followed: a body without end would fill the heap.
            if (BytesToRead > quint32(INT32_MAX - BytesRead)
                || (!ToFile && StringResult.size() + qsizetype(BytesToRead) > THTTPGet::MaxStringSize)) {
                ok = false;
                return;
            }
            if (ToFile) {
                if (file.write(block, BytesToRead) != qint64(BytesToRead)) {
                    ok = false;
                    return;
                }
            } else {
                StringResult.append(block, BytesToRead);
            }
            BytesRead += qint32(BytesToRead);
            if (OnProgress) {
                Synchronize([this] { UpdateProgress(); });
                if (m_progressFailed) {
                    ok = false;
                    return;
                }
            }
        }
        // Without a length, a file is whole only when the server ended the body by closing.
        if (ToFile)
            ok = hasLength ? FileSize == BytesRead : cleanEnd;
        else
            ok = BytesRead != 0;
        if (ToFile) {
            // On the disk before it may replace anything: a failed write-back would otherwise show
            // only later, in the replaced program.
            const auto sync = SyncFile.load();
            if (!file.flush() || (sync ? sync(file.handle()) : ::fdatasync(file.handle())) != 0)
                ok = false;
            file.close();
        }
    };
    try {
        request();
    } catch (...) {
        // Nothing leaves the worker: a failure of any kind is a failed request.
        ok = false;
    }
    if (file.isOpen())
        file.close();
    CloseHandles();
    // An Abort may already have cleared it; a success never overrides that.
    if (!ok || Terminated())
        Succeeded = false;
    else
        Succeeded = true;
}

// ---- THTTPGet

THTTPGet::THTTPGet(QObject* Owner) : QObject(Owner), Agent(QString::fromLatin1(DefaultAgent)) {}

THTTPGet::~THTTPGet()
{
    Abort();
    // The worker frees itself later; from now on nothing it does reaches this component.
    if (ActiveThread)
        ActiveThread->Detached = true;
    ActiveThread = nullptr;
}

void THTTPGet::GetFile()
{
    Start(true);
}

void THTTPGet::GetString()
{
    Start(false);
}

void THTTPGet::Start(bool ToFile)
{
    if (ActiveThread)
        return;
    auto* thread = new THTTPGetThread(AcceptTypes, Agent, URL, FileName, UserName, Password, PostQuery, Referer,
                                      BinaryData, UseCache, OnProgress, ToFile);
    thread->OnTerminate = Method(this, &THTTPGet::ThreadDone);
    ActiveThread = thread;
    thread->start();
    if (!WaitThread)
        return;
    // The completion arrives as an event, so waiting for events does not miss it.
    while (ActiveThread)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void THTTPGet::Abort()
{
    if (!ActiveThread)
        return;
    ActiveThread->Terminate();
    ActiveThread->Succeeded = false;
}

void THTTPGet::ThreadDone(THTTPGetThread* Sender)
{
    // Busy until the event has returned, so a request started from it is ignored.
    struct Idle {
        THTTPGet* self;
        ~Idle() { self->ActiveThread = nullptr; }
    } idle{this};
    platform::RunGuarded([&] {
        // An Abort between the worker's last look at its flag and this event still fails it.
        if (Sender->Succeeded && !Sender->Terminated()) {
            if (Sender->ToFile) {
                if (OnDoneFile)
                    OnDoneFile(this, Sender->FileName, Sender->FileSize);
            } else if (OnDoneString) {
                OnDoneString(this, Sender->StringResult);
            }
        } else if (OnError) {
            OnError(this);
        }
    });
}
