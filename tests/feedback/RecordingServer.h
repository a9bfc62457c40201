#pragma once
// A loopback HTTP peer that records each request byte for byte (head and Content-Length body)
// and then answers as scripted: a reply and close, a stall, or a reply cut off mid-body.
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace feedbacktest {

class RecordingServer : public QObject {
    Q_OBJECT
public:
    enum class Then { Close, Stall };
    RecordingServer();
    ~RecordingServer() override;

    quint16 port() const { return m_server.serverPort(); }
    void answer(const QByteArray& bytes, Then then = Then::Close)
    {
        m_reply = bytes;
        m_then = then;
    }
    const QList<QByteArray>& requests() const { return m_requests; }

    static QByteArray reply(const QByteArray& statusLine, const QByteArray& body,
                            const QByteArray& contentType = "text/plain");

private:
    void accept();
    QTcpServer m_server;
    QByteArray m_reply;
    Then m_then = Then::Close;
    QList<QByteArray> m_requests;
    QList<QPointer<QTcpSocket>> m_open;
};

} // namespace feedbacktest
