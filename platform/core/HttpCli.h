#pragma once
// Our stand-in for the event-driven HTTP/1.0 client: one request at a time over a QTcpSocket on
// the calling (GUI) thread. Post runs a local event loop until the request has ended, so the
// caller's timers, idle rule and buttons (Abort) keep working meanwhile. Every header line is
// announced through OnCommand just before it goes out; nothing else is sent. The connection is
// not kept: the reply ends when the server closes it (or its Content-Length has arrived).
#include "Exceptions.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QIODevice;

namespace platform {

enum THttpRequest { httpGET, httpPOST };

// Error numbers of OnRequestDone. 0: the exchange completed, whatever its status code.
enum : quint16 {
    httperrNoError = 0,
    httperrBusy = 1,         // raised by Post, never passed to OnRequestDone
    httperrAborted = 2,      // Abort was called
    httperrHostNotFound = 3, // the name could not be resolved
    httperrConnectionRefused = 4,
    httperrConnectionBroken = 5, // closed or failed before the reply was whole
    httperrTimeout = 6,          // the connection stayed silent for Timeout ms
    httperrBodyCut = 7,          // fewer body bytes than Content-Length announced
    httperrBadReply = 8,         // not an HTTP reply head
    httperrBadRequest = 9,       // URL, proxy or a header line that cannot go on the wire
    httperrWriteFailed = 10,     // the receive stream refused the body
    httperrTooLarge = 11,        // the body is longer than MaxDocSize
};

// Raised by Post: the message is the reason phrase, ErrorCode the status code (400 or more, or
// 404 for a local failure); for "busy" the code is httperrBusy.
class EHttpException : public Exception {
public:
    EHttpException(const QString& message, int errorCode) : Exception(message), ErrorCode(errorCode) {}
    int ErrorCode;
};

class THttpCli;
using TNotifyEvent = std::function<void(QObject* Sender)>;
// The line without its CR LF; a handler may change it (it must not add a CR or LF).
using TOnCommand = std::function<void(QObject* Sender, QByteArray& Line)>;
using THttpRequestDone = std::function<void(QObject* Sender, THttpRequest RqType, quint16 ErrCode)>;

class THttpCli : public QObject {
    Q_OBJECT
public:
    explicit THttpCli(QObject* parent = nullptr);
    ~THttpCli() override;

    // "http://host[:port]/path"; no port means 80.
    QString URL;
    QString Agent;           // "User-Agent: " line
    QString Accept;          // "Accept: " line
    QString ContentTypePost; // "Content-Type: " line of a POST
    // Proxy: "host" or "host:port"; empty for a direct connection. ProxyPort is used when the
    // address names no port. A non-empty ProxyUsername sends Basic proxy credentials.
    QString Proxy;
    QString ProxyPort = QStringLiteral("80");
    QString ProxyUsername;
    QString ProxyPassword;
    // Server credentials: a non-empty Username sends an "Authorization: Basic" line.
    QString Username;
    QString Password;
    bool NoCache = false;       // sends "Pragma: no-cache"
    bool MultiThreaded = false; // only false exists: the work always runs in the caller's loop
    // Milliseconds the connection may stay silent before the request fails; 0 waits for ever.
    int Timeout = 30000;
    // The longest body taken, in bytes; a longer one (announced or arriving) fails the request.
    // 0: no bound here, the receive stream's owner bounds what it keeps.
    qint64 MaxDocSize = 0;

    // Not owned. SendStream: the body is read from its current position to its end when Post
    // starts. RcvdStream: the body is written to it as it arrives (none: the body is dropped);
    // it may be set in OnDocBegin.
    QIODevice* SendStream = nullptr;
    QIODevice* RcvdStream = nullptr;

    TOnCommand OnCommand;
    // At the first body data, before they are written to RcvdStream.
    TNotifyEvent OnDocBegin;
    // After the whole body; not raised without a body, nor when the body was cut short or the
    // request failed (then RcvdStream holds a part only and the caller must discard it).
    TNotifyEvent OnDocEnd;
    // Once per request that started, for every outcome, before Post returns or raises.
    THttpRequestDone OnRequestDone;

    // Sends the request and waits for its end. Raises EHttpException when the status code is
    // 400 or more or the request failed locally (status 404, reason naming the failure), and at
    // once, without OnRequestDone, while another request of this client runs.
    void Post();
    // Ends the running request as a local failure; nothing when none runs.
    void Abort();

    // Of the last request; cleared when Post starts.
    int StatusCode() const { return m_statusCode; }
    QString ReasonPhrase() const { return m_reasonPhrase; }
    // The reply's head lines without their line ends, the status line first.
    QStringList RcvdHeader() const { return m_rcvdHeader; }
    // The last segment of the URL's path ("index.html" when it has none).
    QString DocName() const { return m_docName; }
    // The reply's Content-Type in lower case; empty when it named none.
    QString ContentType() const { return m_contentType; }
    qint64 RcvdCount() const { return m_rcvdCount; }
    bool Busy() const { return m_request != nullptr; }

private:
    struct Request;
    void start(THttpRequest type);
    void onConnected();
    void onReadyRead();
    void onClosed();
    void onError();
    void onTimeout();
    void deliver(const QByteArray& bytes);
    // Stops the timer and the socket once; false when the request is already ending.
    bool endRequest();
    void finish();
    void fail(quint16 error, const QString& reason);
    void failTooLarge();
    void done(quint16 error);

    int m_statusCode = 0;
    QString m_reasonPhrase;
    QStringList m_rcvdHeader;
    QString m_docName;
    QString m_contentType;
    qint64 m_rcvdCount = 0;
    std::unique_ptr<Request> m_request;
    // Cleared by the destructor so a Post whose handler destroyed the client touches nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace platform
