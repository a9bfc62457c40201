#pragma once
// The HTTP/1.0 wire shared by both HTTP clients: request formatting, response head parsing,
// Base64 for Basic credentials, and the http_proxy / no_proxy environment. No sockets here.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace platform::http {

using Header = QPair<QByteArray, QByteArray>;

struct Request {
    QByteArray method = "GET";
    QByteArray target = "/"; // origin form "/path" or, through a proxy, "http://host/path"
    QByteArray version = "HTTP/1.0";
    QList<Header> headers;
    QByteArray body;
};

// The request's bytes, or nothing when a field would break the framing (CR, LF or NUL in a name
// or value, blanks in the method or target, a header name that is not a token).
std::optional<QByteArray> formatRequest(const Request& request);

// A request target from a resource text: characters that may not appear on the request line
// (controls, blanks, non-ASCII) are percent-encoded; everything else is kept.
QByteArray encodeTarget(const QByteArray& resource);

struct ResponseHead {
    QByteArray version;
    int status = 0;
    QByteArray reason;
    QList<Header> headers;

    // The first header of that name (case-insensitive), trimmed.
    std::optional<QByteArray> header(const QByteArray& name) const;
};

enum class ParseResult { NeedMore, Done, Bad };

// Parses the head at the start of data. On Done, headLength is the size of the head with its
// blank line; the body starts there. Heads over maxHeadSize bytes are Bad.
constexpr qsizetype maxHeadSize = 64 * 1024;
ParseResult parseResponseHead(const QByteArray& data, ResponseHead& head, qsizetype& headLength);
// The same past the interim heads (status 1xx) that may come first: on Done, head is the final
// head, which starts at headStart; the body starts at headLength. All the heads together are
// bounded by maxHeadSize.
ParseResult parseFinalResponseHead(const QByteArray& data, ResponseHead& head, qsizetype& headStart,
                                   qsizetype& headLength);

QByteArray base64(const QByteArray& bytes);
// The value of an Authorization or Proxy-Authorization header for Basic credentials.
QByteArray basicCredentials(const QByteArray& user, const QByteArray& password);

struct Proxy {
    QString host;
    quint16 port = 80;
    QByteArray user;
    QByteArray password;
};

// The proxy for a host from the http_proxy and no_proxy texts; nothing for a direct connection.
std::optional<Proxy> proxyFor(const QString& host, const QByteArray& httpProxy, const QByteArray& noProxy);
// The same from this process's environment.
std::optional<Proxy> systemProxyFor(const QString& host);

} // namespace platform::http
