/*
 * Accepts loopback connections and buffers each socket's bytes until a whole request (head plus
 * Content-Length body) is in. It then records the request and writes the reply chosen by its path.
 * After that reply the socket closes, stays open, or streams the endless block, refilled on
 * bytesWritten until a cap shared by all connections. waitFor and settle spin the event loop so
 * these slots run inside a test.
 */
#include "RecordingServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace testsupport {

RecordingServer::RecordingServer()
{
    // Port 0 lets the system pick a free port, which port() then reports.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &RecordingServer::accept);
}

RecordingServer::~RecordingServer()
{
    for (const auto& s : m_open)
        if (s)
            s->abort();
}

QByteArray RecordingServer::target(int i) const
{
    // A missing index, or a request line with fewer than two words, yields an empty array.
    const QList<QByteArray> words = m_requests.value(i).split(' ');
    return words.value(1);
}

QByteArray RecordingServer::reply(const QByteArray& statusLine, const QByteArray& body, const QByteArray& extraHeaders)
{
    return statusLine + "\r\n" + extraHeaders + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
           + body;
}

QByteArray RecordingServer::response(int status, const QByteArray& body, bool withLength,
                                     const QByteArray& extraHeaders)
{
    // Any status below 300 gets the reason OK, and any other status gets Not Found.
    QByteArray out = "HTTP/1.0 " + QByteArray::number(status) + (status < 300 ? " OK" : " Not Found") + "\r\n";
    if (withLength)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += extraHeaders;
    out += "\r\n";
    return out + body;
}

quint16 RecordingServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void RecordingServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++m_connections;
        // Parented to the server so the socket is deleted with it; m_open holds guarded pointers
        // so the destructor aborts only sockets still alive.
        socket->setParent(this);
        m_open.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
    }
}

RecordingServer::Reply RecordingServer::replyFor(const QByteArray& request) const
{
    QByteArray path = request.left(request.indexOf("\r\n")).split(' ').value(1);
    if (path.startsWith("http://"))
        path = path.mid(path.indexOf('/', 7));
    return m_replies.value(path, m_default);
}

void RecordingServer::read(QTcpSocket* socket)
{
    // Only one request per connection is answered; later bytes are drained and dropped.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray data = socket->property("data").toByteArray() + socket->readAll();
    socket->setProperty("data", data);
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    qsizetype length = 0;
    // "content-length:" is 15 characters long; a line "Content-Length: 10\r" gives 10 once
    // trimmed.
    for (const QByteArray& line : data.left(end).split('\n'))
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    // With the blank line starting at end=40 and length 10, at least 54 bytes must have arrived.
    if (data.size() < end + 4 + length)
        return;
    socket->setProperty("answered", true);
    m_requests.append(data);
    if (onRequest)
        onRequest();
    const Reply reply = replyFor(data);
    socket->write(reply.bytes);
    if (!reply.endless.isEmpty()) {
        QByteArray block;
        while (block.size() < 64 * 1024)
            block += reply.endless;
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket, block] { topUp(socket, block); });
        topUp(socket, block);
    } else if (!reply.stall) {
        socket->disconnectFromHost();
    }
}

void RecordingServer::topUp(QTcpSocket* socket, const QByteArray& block)
{
    // A short queue, refilled as it drains: the client's pace, not ours, sets how much goes out.
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024) {
        // m_streamed counts bytes over all connections, so one stream can use up the cap for later
        // ones.
        if (m_streamed >= endlessCap) {
            if (!stallAtCap)
                socket->disconnectFromHost();
            return;
        }
        socket->write(block);
        m_streamed += block.size();
    }
}

bool waitFor(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Events must be processed here because the server's slots run only from the event loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
    return true;
}

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(500);
    }
}

} // namespace testsupport
