/*
 * Runs a scripted HTTP peer for the tests. A QTcpServer on loopback hands each new socket to
 * accept(), which parents and tracks it. read() buffers the socket's bytes in a dynamic property
 * until the head and its Content-Length body have arrived. It then records the request, runs
 * onRequest, writes the scripted reply, and closes the connection unless stalling. answer() must
 * be called before a request completes, or the empty default reply goes out.
 */
#include "RecordingServer.h"

namespace testsupport {

RecordingServer::RecordingServer()
{
    // Port 0 lets the system pick a free port, which port() then reports.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &RecordingServer::accept);
}

RecordingServer::~RecordingServer()
{
    // The QPointer is null for sockets already deleted. abort() drops the rest at once, without
    // flushing pending output.
    for (const auto& s : m_open)
        if (s)
            s->abort();
}

QByteArray RecordingServer::reply(int status, const QByteArray& reason, const QByteArray& body,
                                  const QByteArray& extraHeaders)
{
    return "HTTP/1.0 " + QByteArray::number(status) + ' ' + reason + "\r\n" + extraHeaders +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

quint16 RecordingServer::closedPort()
{
    // Binding to port 0 and then closing yields a loopback port that nothing listens on, so a
    // connection to it is refused.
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
        socket->setParent(this);
        m_open.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
    }
}

void RecordingServer::read(QTcpSocket* socket)
{
    // Once answered, a socket's further bytes are read and dropped, so each connection records at
    // most one request.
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
    // The name is matched case-insensitively, and mid(15) skips "content-length:". Without the
    // header, no body bytes are awaited.
    for (const QByteArray& line : data.left(end).split('\n'))
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    // The head, the 4-byte blank line and the body must all be buffered. For example, end 40 and
    // length 6 need 50 bytes.
    if (data.size() < end + 4 + length)
        return;
    socket->setProperty("answered", true);
    m_requests.append(data);
    if (onRequest)
        onRequest();
    socket->write(m_reply);
    if (!m_stall)
        socket->disconnectFromHost();
}

} // namespace testsupport
