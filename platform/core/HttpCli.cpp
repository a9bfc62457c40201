/*
 * Runs one HTTP request at a time. start checks the URL and proxy, builds the head lines and body,
 * wires socket and timer signals to the private slots and spins a local event loop until done
 * quits it. onConnected writes each head line, after OnCommand may edit it, then the body;
 * onReadyRead gathers bytes until the final head parses, and deliver then streams the body to
 * RcvdStream within Content-Length and MaxDocSize. Every outcome passes endRequest, which lets
 * only the first finish or fail through, and done records it and raises OnRequestDone. After each
 * user handler the shared m_alive flag is checked, since a handler may destroy the client while
 * start is still on the stack.
 */
#include "HttpCli.h"

#include "Guard.h"
#include "HttpWire.h"

#include <QEventLoop>
#include <QIODevice>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace platform {

struct THttpCli::Request {
    THttpRequest type = httpPOST;
    QTcpSocket socket;
    QTimer timer;
    QEventLoop loop;
    QString connectHost;
    quint16 connectPort = 80;
    QList<QByteArray> lines; // the head, without line ends, its empty last line included
    QByteArray body;
    QByteArray head; // received bytes until the reply's head is whole
    bool headDone = false;
    // Stays -1 while the reply names no Content-Length; then only the closing of the connection
    // ends the body.
    qint64 contentLength = -1;
    // Set at the first body bytes; OnDocEnd is raised only when it is set, so a reply without a
    // body never raises it.
    bool docBegun = false;
    bool ending = false; // an outcome is decided; later events are ignored
    bool ended = false;  // OnRequestDone has been raised
    quint16 error = httperrNoError;
};

namespace {
QString docNameOf(const QUrl& url)
{
    const QString name = url.fileName(QUrl::FullyEncoded);
    return name.isEmpty() || name == u"." || name == u".." ? QStringLiteral("index.html") : name;
}

// QUrl hands back an IPv6 host without brackets, and a colon marks one, so "::1" becomes "[::1]"
// for the Host header and proxy target.
QByteArray hostText(const QString& host)
{
    const QByteArray h = host.toUtf8();
    return host.contains(u':') ? '[' + h + ']' : h;
}

bool parsePort(const QString& text, quint16& port)
{
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok);
    if (!ok || value == 0 || value > 65535)
        return false;
    port = quint16(value);
    return true;
}

// "host", "host:port", "[v6]:port", with or without "http://" in front.
bool parseProxy(QString text, const QString& defaultPort, QString& host, quint16& port)
{
    text = text.trimmed();
    if (text.startsWith(u"http://", Qt::CaseInsensitive))
        text.remove(0, 7);
    while (text.endsWith(u'/'))
        text.chop(1);
    QString portText = defaultPort;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return false;
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return false;
            portText = rest.mid(1);
        }
    } else if (text.count(u':') == 1) {
        const qsizetype colon = text.indexOf(u':');
        host = text.left(colon);
        portText = text.mid(colon + 1);
    } else {
        host = text;
    }
    return !host.isEmpty() && parsePort(portText, port);
}
} // namespace

THttpCli::THttpCli(QObject* parent) : QObject(parent) {}

THttpCli::~THttpCli()
{
    *m_alive = false;
    if (m_request) {
        // A handler destroyed the client inside Post, which is still on the stack: it frees the
        // request once its loop has returned.
        QObject::disconnect(&m_request->socket, nullptr, this, nullptr);
        // Socket signals are cut before abort so that abort cannot re-enter the slots of a client
        // being destroyed; quit then lets loop.exec in start return.
        m_request->socket.abort();
        m_request->loop.quit();
        m_request.release();
    }
}

void THttpCli::Post()
{
    start(httpPOST);
}

void THttpCli::Abort()
{
    if (m_request && !m_request->ending)
        fail(httperrAborted, QStringLiteral("Connection aborted on request"));
}

void THttpCli::start(THttpRequest type)
{
    if (m_request)
        throw EHttpException(QStringLiteral("HTTP client is busy"), httperrBusy);

    m_statusCode = 0;
    m_reasonPhrase.clear();
    m_rcvdHeader.clear();
    m_contentType.clear();
    m_rcvdCount = 0;
    const QUrl url(URL, QUrl::StrictMode);
    m_docName = docNameOf(url);

    m_request = std::make_unique<Request>();
    Request* r = m_request.get();
    r->type = type;
    // A local copy keeps the flag readable after a handler destroys this client and its m_alive
    // member.
    const std::shared_ptr<bool> alive = m_alive;

    QString badRequest;
    http::Request wire;
    wire.method = type == httpPOST ? "POST" : "GET";
    if (!url.isValid() || url.scheme().compare(u"http", Qt::CaseInsensitive) != 0 || url.host().isEmpty()) {
        badRequest = QStringLiteral("Invalid URL");
    } else {
        QByteArray host = hostText(url.host());
        if (url.port() != -1 && url.port() != 80)
            host += ':' + QByteArray::number(url.port());
        QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
        if (path.isEmpty())
            path = "/";
        if (url.hasQuery())
            path += '?' + url.query(QUrl::FullyEncoded).toLatin1();

        const bool viaProxy = !Proxy.trimmed().isEmpty();
        if (viaProxy) {
            if (!parseProxy(Proxy, ProxyPort, r->connectHost, r->connectPort))
                badRequest = QStringLiteral("Invalid proxy address or port");
            wire.target = "http://" + host + path;
        } else {
            r->connectHost = url.host();
            r->connectPort = quint16(url.port(80));
            wire.target = path;
        }
        if (type == httpPOST && SendStream)
            r->body = SendStream->readAll();

        auto add = [&wire](const char* name, const QByteArray& value) { wire.headers.append({name, value}); };
        if (!Accept.isEmpty())
            add("Accept", Accept.toUtf8());
        if (NoCache)
            add("Pragma", "no-cache");
        if (type == httpPOST && !ContentTypePost.isEmpty())
            add("Content-Type", ContentTypePost.toUtf8());
        if (!Agent.isEmpty())
            add("User-Agent", Agent.toUtf8());
        add("Host", host);
        if (type == httpPOST)
            add("Content-Length", QByteArray::number(r->body.size()));
        if (!Username.isEmpty())
            add("Authorization", http::basicCredentials(Username.toUtf8(), Password.toUtf8()));
        if (viaProxy && !ProxyUsername.isEmpty())
            add("Proxy-Authorization", http::basicCredentials(ProxyUsername.toUtf8(), ProxyPassword.toUtf8()));

        const std::optional<QByteArray> bytes = http::formatRequest(wire);
        if (!bytes) {
            badRequest = QStringLiteral("Invalid request");
        } else {
            // Every line of the head with its CR LF taken off; the empty last line stays.
            r->lines = bytes->left(bytes->indexOf("\r\n\r\n") + 4).split('\n');
            // Trace: "POST / HTTP/1.0\r\nHost: h\r\n\r\nxy" is cut after its blank line and split
            // into "POST / HTTP/1.0\r", "Host: h\r", "\r" and "". Dropping the last item and
            // chopping each CR leaves two lines and the empty one.
            r->lines.removeLast();
            for (QByteArray& line : r->lines)
                line.chop(1);
        }
    }

    if (!badRequest.isEmpty()) {
        // This fail raises OnRequestDone at once and sets ended, so the loop below is never
        // entered.
        fail(httperrBadRequest, badRequest);
    } else {
        connect(&r->socket, &QTcpSocket::connected, this, &THttpCli::onConnected);
        connect(&r->socket, &QTcpSocket::readyRead, this, &THttpCli::onReadyRead);
        connect(&r->socket, &QTcpSocket::disconnected, this, &THttpCli::onClosed);
        connect(&r->socket, &QTcpSocket::errorOccurred, this, &THttpCli::onError);
        // Each write, like each read, restarts a running timer, so Timeout bounds silence rather
        // than the whole exchange.
        connect(&r->socket, &QTcpSocket::bytesWritten, this, [r] {
            if (r->timer.isActive())
                r->timer.start();
        });
        r->timer.setSingleShot(true);
        connect(&r->timer, &QTimer::timeout, this, &THttpCli::onTimeout);
        if (Timeout > 0)
            r->timer.start(Timeout);
        r->socket.connectToHost(r->connectHost, r->connectPort);
    }

    // The loop is skipped when the request already ended synchronously or a handler already
    // destroyed the client.
    if (*alive && !r->ended) {
        r->loop.exec();
    }
    if (!*alive) {
        delete r;
        throw EHttpException(QStringLiteral("Connection aborted"), 404);
    }
    const quint16 error = r->error;
    m_request.reset();
    // A local failure carries status 404 from fail, so both local and server failures raise with
    // the stored reason and status.
    if (error != httperrNoError || m_statusCode >= 400)
        throw EHttpException(m_reasonPhrase, m_statusCode);
}

void THttpCli::onConnected()
{
    Request* r = m_request.get();
    const std::shared_ptr<bool> alive = m_alive;
    if (r->timer.isActive())
        r->timer.start();
    // Each line is copied, so an OnCommand edit changes only what is written, not r->lines.
    for (QByteArray line : std::as_const(r->lines)) {
        if (OnCommand) {
            RunGuarded([&] { OnCommand(this, line); });
            if (!*alive || r->ending)
                return;
        }
        // Checked after OnCommand, since a handler could add a line break that would split the
        // head.
        if (line.contains('\r') || line.contains('\n')) {
            fail(httperrBadRequest, QStringLiteral("Invalid request"));
            return;
        }
        r->socket.write(line + "\r\n");
    }
    r->socket.write(r->body);
}

void THttpCli::onReadyRead()
{
    Request* r = m_request.get();
    if (r->ending)
        return;
    if (r->timer.isActive())
        r->timer.start();
    const QByteArray data = r->socket.readAll();
    if (r->headDone) {
        deliver(data);
        return;
    }
    // The head may span several reads, so bytes pile up in r->head until a final head parses.
    r->head += data;
    http::ResponseHead head;
    qsizetype headStart = 0, headLength = 0;
    // An interim head (100 Continue and the like) is no reply: the one after it is.
    switch (http::parseFinalResponseHead(r->head, head, headStart, headLength)) {
    case http::ParseResult::NeedMore: return;
    case http::ParseResult::Bad: fail(httperrBadReply, QStringLiteral("Bad reply from server")); return;
    case http::ParseResult::Done: break;
    }
    // An unreadable or negative length, such as "abc" or "-5", is a bad reply; an announced length
    // over MaxDocSize fails before any body arrives.
    if (const auto length = head.header("Content-Length")) {
        bool ok = false;
        r->contentLength = length->toLongLong(&ok);
        if (!ok || r->contentLength < 0) {
            fail(httperrBadReply, QStringLiteral("Bad reply from server"));
            return;
        }
        if (MaxDocSize > 0 && r->contentLength > MaxDocSize) {
            failTooLarge();
            return;
        }
    }
    r->headDone = true;
    m_statusCode = head.status;
    m_reasonPhrase = QString::fromLatin1(head.reason);
    m_contentType = QString::fromLatin1(head.header("Content-Type").value_or(QByteArray())).toLower();
    // Only the final head's lines, from headStart to headLength, go to RcvdHeader, so interim
    // heads are left out.
    for (QByteArray line : r->head.mid(headStart, headLength - headStart).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        m_rcvdHeader.append(QString::fromLatin1(line));
    }
    while (!m_rcvdHeader.isEmpty() && m_rcvdHeader.last().isEmpty())
        m_rcvdHeader.removeLast();
    const QByteArray body = r->head.mid(headLength);
    r->head.clear();
    // A zero Content-Length ends the request at once, without OnDocBegin or OnDocEnd.
    if (r->contentLength == 0)
        finish();
    else
        deliver(body);
}

void THttpCli::deliver(const QByteArray& bytes)
{
    Request* r = m_request.get();
    const std::shared_ptr<bool> alive = m_alive;
    // Bytes past the announced length are not part of the document.
    const QByteArray data = r->contentLength < 0 ? bytes : bytes.left(r->contentLength - m_rcvdCount);
    if (data.isEmpty())
        return;
    // Compared with the room left: with MaxDocSize 1000, 900 received and 150 arriving, 150
    // exceeds 100, so the request fails before writing.
    if (MaxDocSize > 0 && data.size() > MaxDocSize - m_rcvdCount) {
        failTooLarge();
        return;
    }
    if (!r->docBegun) {
        r->docBegun = true;
        if (OnDocBegin) {
            RunGuarded([&] { OnDocBegin(this); });
            if (!*alive || r->ending)
                return;
        }
    }
    if (RcvdStream && RcvdStream->write(data) != data.size()) {
        fail(httperrWriteFailed, QStringLiteral("Cannot write the document"));
        return;
    }
    m_rcvdCount += data.size();
    if (r->contentLength >= 0 && m_rcvdCount >= r->contentLength)
        finish();
}

void THttpCli::onClosed()
{
    Request* r = m_request.get();
    if (r->ending)
        return;
    // Bytes still buffered when the close arrives are handled first; they may themselves end the
    // request.
    if (r->socket.bytesAvailable() > 0) {
        onReadyRead();
        if (r->ending)
            return;
    }
    // No whole head means a broken connection, and fewer bytes than announced mean a cut body;
    // otherwise the close ends the body.
    if (!r->headDone)
        fail(httperrConnectionBroken, QStringLiteral("Connection closed before the reply was complete"));
    else if (r->contentLength >= 0 && m_rcvdCount < r->contentLength)
        fail(httperrBodyCut, QStringLiteral("Document cut short"));
    else
        finish();
}

void THttpCli::onError()
{
    Request* r = m_request.get();
    switch (r->socket.error()) {
    // A remote close is the normal end of an HTTP/1.0 reply, so onClosed judges it; its ending
    // check makes a second call harmless when disconnected also fires.
    case QAbstractSocket::RemoteHostClosedError: onClosed(); break;
    case QAbstractSocket::HostNotFoundError: fail(httperrHostNotFound, QStringLiteral("Host name not found")); break;
    case QAbstractSocket::ConnectionRefusedError:
        fail(httperrConnectionRefused, QStringLiteral("Connection refused"));
        break;
    case QAbstractSocket::SocketTimeoutError: fail(httperrTimeout, QStringLiteral("Connection timed out")); break;
    default: fail(httperrConnectionBroken, QStringLiteral("Connection broken")); break;
    }
}

void THttpCli::onTimeout()
{
    fail(httperrTimeout, QStringLiteral("Connection timed out"));
}

bool THttpCli::endRequest()
{
    Request* r = m_request.get();
    if (r->ending)
        return false;
    r->ending = true;
    r->timer.stop();
    QObject::disconnect(&r->socket, nullptr, this, nullptr);
    r->socket.abort();
    return true;
}

void THttpCli::finish()
{
    if (!endRequest())
        return;
    if (m_request->docBegun && OnDocEnd) {
        const std::shared_ptr<bool> alive = m_alive;
        RunGuarded([&] { OnDocEnd(this); });
        if (!*alive)
            return;
    }
    done(httperrNoError);
}

void THttpCli::fail(quint16 error, const QString& reason)
{
    if (!endRequest())
        return;
    // Local failures report status 404, which start turns into an EHttpException with this reason.
    m_statusCode = 404;
    m_reasonPhrase = reason;
    done(error);
}

void THttpCli::failTooLarge()
{
    // MaxDocSize 2097152 gives "2 MB" and 1500 gives "1500 bytes"; this is reached only with
    // MaxDocSize above 0.
    const QString size = MaxDocSize % (1 << 20) == 0 ? QString::number(MaxDocSize >> 20) + QStringLiteral(" MB")
                                                     : QString::number(MaxDocSize) + QStringLiteral(" bytes");
    fail(httperrTooLarge, QStringLiteral("Document larger than ") + size);
}

void THttpCli::done(quint16 error)
{
    Request* r = m_request.get();
    // Set before OnRequestDone, so start skips its loop when the outcome came before the loop
    // started.
    r->ended = true;
    r->error = error;
    if (OnRequestDone) {
        const std::shared_ptr<bool> alive = m_alive;
        RunGuarded([&] { OnRequestDone(this, r->type, error); });
        if (!*alive)
            return;
    }
    r->loop.quit();
}

} // namespace platform
