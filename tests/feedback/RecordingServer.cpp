/*
 * Accepts loopback connections and gathers each socket's bytes in its "received" property until
 * the head and its Content-Length body have arrived. It then records the request once and either
 * writes the scripted reply and closes, or stays silent for Stall.
 */
#include "RecordingServer.h"

namespace feedbacktest {

RecordingServer::RecordingServer()
{
    // Port 0 lets the system pick a free port, which port() then reports.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &RecordingServer::accept);
}

RecordingServer::~RecordingServer()
{
    // QPointer entries turn null when a socket is deleted, so only live sockets are aborted.
    for (const auto& s : m_open)
        if (s)
            s->abort();
}

QByteArray RecordingServer::reply(const QByteArray& statusLine, const QByteArray& body,
                                  const QByteArray& contentType)
{
    QByteArray out = statusLine + "\r\n";
    if (!contentType.isEmpty())
        out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    return out + body;
}

void RecordingServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_open.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            QByteArray buffer = socket->property("received").toByteArray() + socket->readAll();
            socket->setProperty("received", buffer);
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            // With "answered" set, later bytes on the same socket are neither recorded nor
            // answered again.
            if (end < 0 || socket->property("answered").toBool())
                return;
            qsizetype length = 0;
            for (const QByteArray& line : buffer.left(end).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            // A head ending at index 100 with Content-Length 25 waits for 100 + 4 + 25 = 129
            // bytes.
            if (buffer.size() < end + 4 + length)
                return;
            socket->setProperty("answered", true);
            m_requests.append(buffer);
            if (m_then == Then::Stall)
                return;
            socket->write(m_reply);
            socket->disconnectFromHost();
        });
    }
}

} // namespace feedbacktest
