#pragma once
// An HTTP peer on 127.0.0.1 that records every request byte for byte (head and body, as far as
// its Content-Length goes) and answers with scripted bytes. It misbehaves on purpose: a reply
// that stalls instead of closing, a cut body, no reply at all.
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

namespace testsupport {

class RecordingServer : public QObject {
    Q_OBJECT
public:
    RecordingServer();
    ~RecordingServer() override;

    quint16 port() const { return m_server.serverPort(); }
    // The bytes sent once a whole request has arrived; with stall the connection stays open.
    void answer(const QByteArray& reply, bool stall = false)
    {
        m_reply = reply;
        m_stall = stall;
    }
    // Whole requests received so far, in order.
    const QList<QByteArray>& requests() const { return m_requests; }
    int connections() const { return m_connections; }
    // Runs when a whole request has arrived, before the answer goes out.
    std::function<void()> onRequest;

    static QByteArray reply(int status, const QByteArray& reason, const QByteArray& body,
                            const QByteArray& extraHeaders = "Content-Type: text/plain\r\n");
    // A loopback port where nothing listens.
    static quint16 closedPort();

private:
    void accept();
    void read(QTcpSocket* socket);

    QTcpServer m_server;
    QByteArray m_reply;
    bool m_stall = false;
    QList<QByteArray> m_requests;
    int m_connections = 0;
    QList<QPointer<QTcpSocket>> m_open;
};

} // namespace testsupport
