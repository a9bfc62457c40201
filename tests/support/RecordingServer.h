#pragma once
// An HTTP peer on 127.0.0.1 that records every request byte for byte (head and body, as far as
// its Content-Length goes) and answers with scripted bytes, one reply for all paths or one per
// path. It misbehaves on purpose: a reply that stalls instead of closing, a cut body, no
// Content-Length, no reply at all, a reply that never ends.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <utility>

namespace testsupport {

class RecordingServer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        Reply(QByteArray bytes_ = {}, bool stall_ = false, QByteArray endless_ = {})
            : bytes(std::move(bytes_)), stall(stall_), endless(std::move(endless_))
        {
        }
        QByteArray bytes;   // the whole reply as sent: status line, headers, body
        bool stall = false; // keep the connection open after the bytes instead of closing it
        // Sent again and again after the bytes, until the client hangs up; then nothing more is
        // written. A guard for the tests: at endlessCap bytes in all the server closes instead.
        QByteArray endless;
    };
    RecordingServer();
    ~RecordingServer() override;

    quint16 port() const { return m_server.serverPort(); }
    // The bytes sent once a whole request has arrived, for a path with no reply of its own.
    void answer(const QByteArray& reply, bool stall = false) { m_default = Reply{reply, stall}; }
    // The reply for one path (an absolute URL's path counts as its path).
    void on(const QByteArray& path, Reply reply) { m_replies[path] = std::move(reply); }
    // Whole requests received so far, in order.
    const QList<QByteArray>& requests() const { return m_requests; }
    // The request target (second word of the request line) of request i.
    QByteArray target(int i) const;
    int connections() const { return m_connections; }
    // Bytes of endless replies written so far, over every connection.
    qint64 streamed() const { return m_streamed; }
    qint64 endlessCap = qint64(256) << 20;
    // At the cap the server closes (the body has ended), or with this set falls silent.
    bool stallAtCap = false;
    // Runs when a whole request has arrived, before the answer goes out.
    std::function<void()> onRequest;

    // statusLine, the extra headers as given, the Content-Length, the body.
    static QByteArray reply(const QByteArray& statusLine, const QByteArray& body,
                            const QByteArray& extraHeaders = "Content-Type: text/plain\r\n");
    // An HTTP/1.0 reply with its Content-Length unless withLength is false, then the extra headers.
    static QByteArray response(int status, const QByteArray& body, bool withLength = true,
                               const QByteArray& extraHeaders = QByteArray());
    // A loopback port where nothing listens.
    static quint16 closedPort();

private:
    void accept();
    void read(QTcpSocket* socket);
    Reply replyFor(const QByteArray& request) const;
    void topUp(QTcpSocket* socket, const QByteArray& block);

    QTcpServer m_server;
    Reply m_default;
    QMap<QByteArray, Reply> m_replies;
    QList<QByteArray> m_requests;
    int m_connections = 0;
    qint64 m_streamed = 0;
    QList<QPointer<QTcpSocket>> m_open;
};

// Processes events until pred is true or timeoutMs passed; returns pred's last value.
bool waitFor(const std::function<bool()>& pred, int timeoutMs = 5000);
// Processes events for a while (to see that nothing more happens).
void settle(int ms);

} // namespace testsupport
