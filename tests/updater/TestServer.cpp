/*
 * Serves scripted HTTP replies on a loopback port that the system picks. Each accepted connection
 * collects bytes until the blank line that ends the request head, records that head once, and
 * looks up the reply by the request target. It writes that reply, then closes the connection
 * unless the reply stalls; an unknown path gets a 404 page. The server only accepts and answers
 * while events are processed, so a test must call waitFor or settle while a request is in flight.
 */
#include "TestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <memory>

namespace testsupport {

TestHttpServer::TestHttpServer()
{
    // Port 0 lets the system choose a free port, which port() then reports.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::accept);
}

TestHttpServer::~TestHttpServer()
{
    // The sockets are children of this object, so they would be deleted anyway; aborting first
    // drops stalled connections at once. The QPointer entries read null for sockets already gone.
    for (const auto& s : m_open)
        if (s)
            s->abort();
}

QByteArray TestHttpServer::target(int i) const
{
    const QList<QByteArray> words = m_requests.value(i).split(' ');
    return words.value(1);
}

QByteArray TestHttpServer::response(int status, const QByteArray& body, bool withLength,
                                    const QByteArray& extraHeaders)
{
    // Any status below 300 is labelled OK and every other one Not Found, e.g. 200 gives "HTTP/1.0
    // 200 OK" and 500 gives "HTTP/1.0 500 Not Found". extraHeaders is appended as given, so each
    // header needs its own CRLF.
    QByteArray out = "HTTP/1.0 " + QByteArray::number(status) + (status < 300 ? " OK" : " Not Found") + "\r\n";
    if (withLength)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += extraHeaders;
    out += "\r\n";
    return out + body;
}

void TestHttpServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_open.append(socket);
        // Owned by the connection, so it goes with the socket or the server, whichever ends first.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            // The answered flag keeps bytes that arrive after the head from producing a second
            // reply on one connection.
            if (end < 0 || socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            const QByteArray head = buffer->left(end + 4);
            m_requests.append(head);
            QByteArray path = head.split(' ').value(1);
            if (path.startsWith("http://"))
                path = path.mid(path.indexOf('/', 7));
            const Reply reply = m_replies.value(path, Reply{response(404, "<h1>Not Found</h1>")});
            socket->write(reply.bytes);
            // Closing marks the end of a body sent without Content-Length.
            if (!reply.stall)
                socket->disconnectFromHost();
        });
    }
}

bool waitFor(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // pred is checked before each round, so a true predicate returns without processing events,
    // and it is always tried at least once before the timeout counts.
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
    return true;
}

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // Unlike waitFor it has no exit condition and always spends about ms milliseconds.
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(500);
    }
}

} // namespace testsupport
