/*
 * Implements WinInet-style session, connection and request calls as a blocking HTTP client over
 * POSIX sockets handed to QTcpSocket. Each call finds its handle in a locked registry of live
 * handles, and each handle copies its settings from its parent when it is made. A request sends
 * once through sendOnce, follows GET redirects, then works out how much body to expect.
 * InternetReadFile serves the bytes that came with the head first and then reads the socket. Every
 * wait runs in short slices that check the session's cancel flag.
 */
#include "WinInet.h"

#include "HttpWire.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::wininet {

namespace {
// Read on every send; zero leaves port 80 as it is.
std::atomic<quint16> g_defaultPort{0};
// The longest a wait runs before the cancel flag is checked again, so a cancel takes effect within
// about this long.
constexpr int SliceMs = 50;
// A reply that still redirects after this many hops is returned as the reply.
constexpr int MaxRedirects = 5;

enum class Kind { Session, Connection, Request };
} // namespace

// One type for all three kinds; settings flow from session to connection to request by copying
// when each child handle is made.
struct InternetHandle {
    Kind kind;
    // Not owned: the flag must outlive every handle that copied this pointer.
    const std::atomic<bool>* cancel = nullptr;
    QByteArray agent;
    QString host;
    quint16 port = 80;
    QByteArray user;
    QByteArray password;
    // Request only.
    QByteArray verb;
    QByteArray resource;
    QByteArray version;
    QByteArray referrer;
    QList<QByteArray> accept;
    DWORD flags = 0;
    std::unique_ptr<QTcpSocket> socket;
    bool sent = false;
    http::ResponseHead head;
    QByteArray pending;    // body bytes that arrived with the head
    // Set once the head is in; each read lowers it by the bytes it delivered.
    qint64 remaining = -1; // body bytes still to come; -1: until the connection closes
};

namespace {
std::mutex g_handlesLock;
// Every handle not yet closed; a pointer that is not in the set is rejected.
std::set<InternetHandle*> g_handles;

InternetHandle* valid(HINTERNET h, Kind kind)
{
    std::lock_guard lock(g_handlesLock);
    // The && chain makes sure a pointer is read only once it is known to be in the set.
    return h && g_handles.count(h) && h->kind == kind ? h : nullptr;
}

// Inserted before the release, so the handle is registered by the time the caller gets it; it then
// lives until InternetCloseHandle.
HINTERNET track(std::unique_ptr<InternetHandle> h)
{
    std::lock_guard lock(g_handlesLock);
    g_handles.insert(h.get());
    return h.release();
}

bool cancelled(const InternetHandle* h)
{
    return h->cancel && h->cancel->load();
}

// A null argument becomes an empty array.
QByteArray text(const char* s)
{
    return s ? QByteArray(s) : QByteArray();
}

// A name of letters, digits, dots, dashes and underscores between a letter or digit at each end,
// or an IPv6 address in brackets. Checked by hand: no static object that a download thread could
// still use while the program's statics go away.
bool validHost(const QString& host)
{
    const auto alnum = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    };
    // The bracketed form checks only for hex digits, colons and dots: "[::1]" passes, while "[]"
    // is too short and falls through to the name rules, which reject it.
    if (host.size() >= 3 && host.front() == u'[' && host.back() == u']') {
        for (qsizetype i = 1; i < host.size() - 1; ++i) {
            const QChar c = host[i];
            if (!(c >= u'0' && c <= u'9') && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F') && c != u':'
                && c != u'.')
                return false;
        }
        return true;
    }
    // For example "-a.org" and "a." fail, while "a_b.example" passes.
    if (host.isEmpty() || !alnum(host.front()) || !alnum(host.back()))
        return false;
    for (const QChar c : host)
        if (!alnum(c) && c != u'.' && c != u'-' && c != u'_')
            return false;
    return true;
}

// Waits in short slices so a cancel is seen quickly; false on cancel or when timeoutMs passed
// without the condition becoming true.
template <class Wait>
bool waitSliced(const InternetHandle* h, int timeoutMs, Wait wait)
{
    QElapsedTimer timer;
    timer.start();
    // The timeout is checked after each slice, so with 30000 ms the wait may last up to one slice
    // longer.
    while (!cancelled(h)) {
        if (wait(SliceMs))
            return true;
        if (timer.elapsed() >= timeoutMs)
            return false;
    }
    return false;
}

// Waits for a non-blocking connect in short slices; poll() sleeps, so a pending connection costs
// no CPU. Qt's waitForConnected is not used: it drops a pending connection when a slice ends.
bool awaitConnected(const InternetHandle* r, int fd, const QElapsedTimer& timer)
{
    // The timer is shared with connectSocket, so ConnectTimeoutMs bounds the attempts on all
    // addresses together, not each address.
    while (!cancelled(r) && timer.elapsed() < ConnectTimeoutMs) {
        pollfd p{fd, POLLOUT, 0};
        // A socket that is still connecting becomes writable once the connect ends, whether it
        // succeeded or failed; SO_ERROR then tells which.
        const int n = ::poll(&p, 1, SliceMs);
        // An interrupted poll is simply retried.
        if (n < 0 && errno != EINTR)
            return false;
        if (n > 0) {
            int error = 0;
            socklen_t length = sizeof error;
            return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
    return false;
}

// A refused connection or a failed lookup fails at once; each address of the host is tried.
bool connectSocket(InternetHandle* r, const QString& host, quint16 port)
{
    // A fresh socket for each call, so a redirect hop or a retried send never reuses an earlier
    // connection.
    r->socket = std::make_unique<QTcpSocket>();
    QString target = host;
    // getaddrinfo takes an IPv6 literal without its brackets: "[::1]" becomes "::1".
    if (target.startsWith(u'['))
        target = target.mid(1, target.size() - 2);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(target.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return false;
    // Frees the address list on every return below.
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
    QElapsedTimer timer;
    timer.start();
    for (const addrinfo* a = found; a && !cancelled(r) && timer.elapsed() < ConnectTimeoutMs; a = a->ai_next) {
        // Non-blocking, so connect returns at once with EINPROGRESS instead of blocking, and the
        // wait can be sliced and cancelled.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        bool connected = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
        if (!connected && errno == EINPROGRESS)
            connected = awaitConnected(r, fd, timer);
        // On success the QTcpSocket takes over the descriptor; otherwise it is closed here and the
        // next address is tried.
        if (connected && r->socket->setSocketDescriptor(fd))
            return true;
        ::close(fd);
    }
    return false;
}

bool writeAll(InternetHandle* r, const QByteArray& bytes)
{
    // A short write counts as failure; what Qt buffered is then flushed slice by slice.
    if (r->socket->write(bytes) != bytes.size())
        return false;
    while (r->socket->bytesToWrite() > 0) {
        // Each flush wait gets a fresh ReceiveTimeoutMs, so the limit applies to a stall, not to
        // the whole upload.
        if (!waitSliced(r, ReceiveTimeoutMs, [&](int ms) { return r->socket->waitForBytesWritten(ms); }))
            return false;
    }
    return true;
}

// Reads until the final head is complete (interim ones are skipped); the bytes after it stay in
// pending.
bool readHead(InternetHandle* r)
{
    QByteArray data;
    for (;;) {
        qsizetype headStart = 0, headLength = 0;
        // The whole buffer is parsed again after each new read, until the head is complete.
        switch (http::parseFinalResponseHead(data, r->head, headStart, headLength)) {
        case http::ParseResult::Done: r->pending = data.mid(headLength); return true;
        case http::ParseResult::Bad: return false;
        case http::ParseResult::NeedMore: break;
        }
        // A socket that closes before the head is complete leaves no bytes to read, and the call
        // fails.
        if (r->socket->bytesAvailable() == 0) {
            const bool ready = waitSliced(r, ReceiveTimeoutMs, [&](int ms) {
                return r->socket->waitForReadyRead(ms) || r->socket->state() != QAbstractSocket::ConnectedState;
            });
            if (!ready || r->socket->bytesAvailable() == 0)
                return false;
        }
        data += r->socket->readAll();
    }
}

QByteArray hostHeader(const QString& host, quint16 port)
{
    QByteArray h = host.toLatin1();
    // The default port is left out: "example.org" with 8080 gives "example.org:8080", with 80 just
    // "example.org".
    if (port != INTERNET_DEFAULT_HTTP_PORT)
        h += ':' + QByteArray::number(port);
    return h;
}

bool sendOnce(InternetHandle* r, const QString& host, quint16 port, const QByteArray& resource,
              const QList<http::Header>& extra, const QByteArray& body)
{
    if (!validHost(host))
        return false;
    // Taken from the http_proxy and no_proxy environment for this host.
    const auto proxy = http::systemProxyFor(host);
    quint16 connectPort = port;
    // The test seam changes only where the socket connects; the Host header and a proxy target
    // keep the requested port.
    if (connectPort == INTERNET_DEFAULT_HTTP_PORT && g_defaultPort.load())
        connectPort = g_defaultPort.load();
    if (!connectSocket(r, proxy ? proxy->host : host, proxy ? proxy->port : connectPort))
        return false;

    http::Request req;
    req.method = r->verb;
    req.version = r->version;
    QByteArray path = http::encodeTarget(resource);
    // A relative resource such as "index.html" is sent as "/index.html".
    if (!path.startsWith('/'))
        path.prepend('/');
    req.target = proxy ? "http://" + hostHeader(host, port) + path : path;
    req.headers.append(http::Header("Host", hostHeader(host, port)));
    if (!r->agent.isEmpty())
        req.headers.append(http::Header("User-Agent", r->agent));
    if (!r->accept.isEmpty())
        req.headers.append(http::Header("Accept", r->accept.join(", ")));
    if (!r->referrer.isEmpty())
        req.headers.append(http::Header("Referer", r->referrer));
    // INTERNET_FLAG_RELOAD asks caches along the way not to serve a stored copy.
    if (r->flags & INTERNET_FLAG_RELOAD)
        req.headers.append(http::Header("Pragma", "no-cache"));
    if (!r->user.isEmpty())
        req.headers.append(http::Header("Authorization", http::basicCredentials(r->user, r->password)));
    if (proxy && !proxy->user.isEmpty())
        req.headers.append(http::Header("Proxy-Authorization", http::basicCredentials(proxy->user, proxy->password)));
    // The caller's headers come after the generated ones; duplicates are sent as both.
    req.headers += extra;
    // A POST always states its length, giving "Content-Length: 0" when the body is empty.
    if (!body.isEmpty() || r->verb == "POST")
        req.headers.append(http::Header("Content-Length", QByteArray::number(body.size())));
    req.body = body;
    const auto bytes = http::formatRequest(req);
    // formatRequest gives no bytes for a request it cannot format, and the send fails.
    if (!bytes || !writeAll(r, *bytes))
        return false;
    return readHead(r);
}

bool isRedirect(int status)
{
    // 300 and 304 are not followed: they carry no single target to fetch.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
} // namespace

// The access type, proxy settings and flags are ignored; the proxy always comes from the
// environment.
HINTERNET InternetOpenA(const char* agent, DWORD /*accessType*/, const char* /*proxy*/, const char* /*proxyBypass*/,
                        DWORD /*flags*/)
{
    auto h = std::make_unique<InternetHandle>();
    h->kind = Kind::Session;
    h->agent = text(agent);
    return track(std::move(h));
}

HINTERNET InternetConnectA(HINTERNET session, const char* serverName, quint16 port, const char* userName,
                           const char* password, DWORD service, DWORD /*flags*/, quintptr /*context*/)
{
    const InternetHandle* s = valid(session, Kind::Session);
    // Only HTTP is served; other services give no handle.
    if (!s || service != INTERNET_SERVICE_HTTP)
        return nullptr;
    auto h = std::make_unique<InternetHandle>();
    h->kind = Kind::Connection;
    h->cancel = s->cancel;
    h->agent = s->agent;
    h->host = QString::fromLatin1(text(serverName));
    // Port 0 means the HTTP default, 80.
    h->port = port ? port : INTERNET_DEFAULT_HTTP_PORT;
    h->user = text(userName);
    h->password = text(password);
    return track(std::move(h));
}

HINTERNET HttpOpenRequestA(HINTERNET connection, const char* verb, const char* objectName, const char* version,
                           const char* referrer, const char* const* acceptTypes, DWORD flags, quintptr /*context*/)
{
    const InternetHandle* c = valid(connection, Kind::Connection);
    if (!c)
        return nullptr;
    auto h = std::make_unique<InternetHandle>();
    h->kind = Kind::Request;
    h->cancel = c->cancel;
    h->agent = c->agent;
    h->host = c->host;
    h->port = c->port;
    h->user = c->user;
    h->password = c->password;
    // Null or empty arguments fall back to GET, "/" and HTTP/1.0.
    h->verb = verb && *verb ? QByteArray(verb) : QByteArray("GET");
    h->resource = objectName && *objectName ? QByteArray(objectName) : QByteArray("/");
    h->version = version && *version ? QByteArray(version) : QByteArray("HTTP/1.0");
    h->referrer = text(referrer);
    for (const char* const* t = acceptTypes; t && *t; ++t)
        h->accept.append(QByteArray(*t));
    h->flags = flags;
    return track(std::move(h));
}

bool HttpSendRequestA(HINTERNET request, const char* headers, DWORD headersLength, const void* optional,
                      DWORD optionalLength)
{
    InternetHandle* r = valid(request, Kind::Request);
    // A request is sent at most once successfully; a second call after success fails.
    if (!r || r->sent)
        return false;
    QList<http::Header> extra;
    if (headers) {
        // DWORD(-1) as the length means the headers are NUL-terminated.
        const QByteArray all = headersLength == DWORD(-1) ? QByteArray(headers) : QByteArray(headers, headersLength);
        // Splitting on LF and trimming also removes the CR; a line with no colon, or one that
        // starts with a colon, is dropped.
        for (const QByteArray& line : all.split('\n')) {
            const QByteArray l = line.trimmed();
            const qsizetype colon = l.indexOf(':');
            if (colon > 0)
                extra.append(http::Header(l.left(colon).trimmed(), l.mid(colon + 1).trimmed()));
        }
    }
    const QByteArray body = optional ? QByteArray(static_cast<const char*>(optional), optionalLength) : QByteArray();

    QString host = r->host;
    quint16 port = r->port;
    QByteArray resource = r->resource;
    for (int hop = 0;; ++hop) {
        if (cancelled(r) || !sendOnce(r, host, port, resource, extra, body))
            return false;
        const auto location = r->head.header("Location");
        // Only GET follows redirects; after MaxRedirects hops, that is six requests, the last
        // redirect is kept as the reply.
        if (r->verb != "GET" || !isRedirect(r->head.status) || !location || hop >= MaxRedirects)
            break;
        // The current URL without its query is the base for a relative Location: from "/a/b?x=1",
        // a Location of "c" resolves to "/a/c".
        QUrl base;
        base.setScheme(QStringLiteral("http"));
        base.setHost(host.startsWith(u'[') ? host.mid(1, host.size() - 2) : host);
        base.setPort(port);
        const qsizetype query = resource.indexOf('?');
        base.setPath(QString::fromLatin1(query < 0 ? resource : resource.left(query)));
        const QUrl next = base.resolved(QUrl::fromEncoded(*location));
        if (next.scheme() != u"http" || next.host().isEmpty())
            break; // not followed: the redirect is the reply
        // An IPv6 host gets its brackets back, so validHost, hostHeader and connectSocket see the
        // same form they were first given.
        host = next.host(QUrl::FullyEncoded);
        if (host.contains(u':'))
            host = u'[' + host + u']';
        // A Location without a port means 80.
        port = quint16(next.port(INTERNET_DEFAULT_HTTP_PORT));
        // Keeps the path and query only; the host and port were taken out above.
        resource = next.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
        if (resource.isEmpty())
            resource = "/";
        // The previous hop's connection is closed before the next one is opened.
        r->socket.reset();
    }

    const auto encoding = r->head.header("Transfer-Encoding");
    if (encoding && encoding->compare("identity", Qt::CaseInsensitive) != 0)
        return false; // an HTTP/1.0 client cannot take a chunked body
    const int status = r->head.status;
    // These replies have no body by definition, so reads end at once.
    if (r->verb == "HEAD" || status == 204 || status == 304 || status < 200) {
        r->remaining = 0;
    } else if (const auto length = r->head.header("Content-Length")) {
        bool ok = false;
        const qint64 n = length->toLongLong(&ok);
        // A Content-Length that is missing, malformed or negative leaves -1: the body lasts until
        // the server closes the connection.
        r->remaining = ok && n >= 0 ? n : -1;
    }
    // Bytes past the stated length that came with the head are not part of the body.
    if (r->remaining >= 0 && r->pending.size() > r->remaining)
        r->pending.truncate(r->remaining);
    // Set last, so a failed send leaves the handle able to try again.
    r->sent = true;
    return true;
}

bool HttpQueryInfoA(HINTERNET request, DWORD infoLevel, void* buffer, DWORD* bufferLength, DWORD* /*index*/)
{
    const InternetHandle* r = valid(request, Kind::Request);
    if (!r || !r->sent || !bufferLength)
        return false;
    QByteArray value;
    if (infoLevel == HTTP_QUERY_CONTENT_LENGTH) {
        const auto v = r->head.header("Content-Length");
        if (!v)
            return false;
        value = *v;
    } else if (infoLevel == HTTP_QUERY_STATUS_CODE) {
        value = QByteArray::number(r->head.status);
    } else {
        return false;
    }
    // The buffer must hold the NUL too: status 200 needs 4 bytes, and a length of 3 returns false
    // with *bufferLength set to 4.
    if (!buffer || *bufferLength <= DWORD(value.size())) {
        *bufferLength = DWORD(value.size() + 1);
        return false;
    }
    std::memcpy(buffer, value.constData(), size_t(value.size()) + 1);
    *bufferLength = DWORD(value.size());
    return true;
}

bool InternetReadFile(HINTERNET request, void* buffer, DWORD numberOfBytesToRead, DWORD* numberOfBytesRead)
{
    InternetHandle* r = valid(request, Kind::Request);
    if (!numberOfBytesRead)
        return false;
    *numberOfBytesRead = 0;
    if (!r || !r->sent || !buffer || cancelled(r))
        return false;
    qint64 want = numberOfBytesToRead;
    if (r->remaining >= 0)
        want = std::min(want, r->remaining);
    if (want == 0)
        return true;
    qint64 got = 0;
    // Bytes that came with the head are served first, without touching the socket.
    if (!r->pending.isEmpty()) {
        got = std::min<qint64>(want, r->pending.size());
        std::memcpy(buffer, r->pending.constData(), size_t(got));
        r->pending.remove(0, got);
    } else {
        QTcpSocket* s = r->socket.get();
        if (s->bytesAvailable() == 0) {
            const bool ready = waitSliced(r, ReceiveTimeoutMs, [&](int ms) {
                return s->waitForReadyRead(ms) || s->state() != QAbstractSocket::ConnectedState;
            });
            if (!ready)
                return false; // cancelled or stalled
        }
        // A wait that ended because the socket closed leaves nothing to read, and got is 0.
        got = s->bytesAvailable() > 0 ? s->read(static_cast<char*>(buffer), want) : 0;
        if (got < 0)
            return false;
        // The server closing the connection ends an HTTP/1.0 body; a reset or error does not.
        if (got == 0 && s->state() == QAbstractSocket::ConnectedState)
            return false;
        if (got == 0 && s->error() != QAbstractSocket::RemoteHostClosedError)
            return false;
    }
    // With an open-ended body, remaining stays -1.
    if (r->remaining >= 0)
        r->remaining -= got;
    *numberOfBytesRead = DWORD(got);
    return true;
}

bool InternetCloseHandle(HINTERNET handle)
{
    {
        std::lock_guard lock(g_handlesLock);
        // The erase happens under the lock and the delete after it, so a second close of the same
        // handle finds nothing and returns false.
        if (!handle || !g_handles.erase(handle))
            return false;
    }
    delete handle;
    return true;
}

// Connection and request handles copy the pointer when they are made, so it reaches only handles
// created after this call.
void InternetSetCancelFlag(HINTERNET session, const std::atomic<bool>* cancel)
{
    if (InternetHandle* s = valid(session, Kind::Session))
        s->cancel = cancel;
}

namespace seams {
// Zero turns the redirection off again.
void setDefaultHttpPort(quint16 port)
{
    g_defaultPort = port;
}
} // namespace seams

} // namespace platform::wininet
