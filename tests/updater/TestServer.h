#pragma once
// An HTTP peer on 127.0.0.1 for in-process tests. It answers each path with scripted bytes and
// can misbehave on purpose: no Content-Length, a short body, a stall, a cut connection.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

namespace testsupport {

class TestHttpServer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        QByteArray bytes;   // the whole reply as sent: status line, headers, body
        bool stall = false; // keep the connection open after the bytes instead of closing it
    };
    TestHttpServer();
    ~TestHttpServer() override;

    quint16 port() const { return m_server.serverPort(); }
    void on(const QByteArray& path, Reply reply) { m_replies[path] = std::move(reply); }
    // Heads of the requests received so far, in order.
    const QList<QByteArray>& requests() const { return m_requests; }
    // The request target (second word of the request line) of request i.
    QByteArray target(int i) const;

    static QByteArray response(int status, const QByteArray& body, bool withLength = true,
                               const QByteArray& extraHeaders = QByteArray());

private:
    void accept();
    void readFrom(QTcpSocket* socket);

    QTcpServer m_server;
    QMap<QByteArray, Reply> m_replies;
    QList<QByteArray> m_requests;
    QList<QPointer<QTcpSocket>> m_open;
};

// Processes events until pred is true or timeoutMs passed; returns pred's last value.
bool waitFor(const std::function<bool()>& pred, int timeoutMs = 5000);
// Processes events for a while (to see that nothing more happens).
void settle(int ms);

} // namespace testsupport
