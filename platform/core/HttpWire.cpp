/*
 * Holds the byte-level HTTP/1.0 rules with no I/O. formatRequest checks every field before joining
 * the request line, headers, blank line and body, and encodeTarget percent-encodes request
 * targets. parseResponseHead splits one head at its first empty line into status, reason and
 * headers, and parseFinalResponseHead repeats this past 1xx heads while keeping all heads within
 * maxHeadSize. basicCredentials builds Basic values, and proxyFor decides from http_proxy and
 * no_proxy texts whether a host goes through a proxy.
 */
#include "HttpWire.h"

#include <QUrl>
#include <string_view>

namespace platform::http {

namespace {
// Letters, digits and the listed punctuation are token characters; a blank, a colon or any control
// is not.
bool isTokenChar(char c)
{
    // No heap object: a download thread may still parse while the program's statics go away.
    constexpr std::string_view specials = "!#$%&'*+-.^_`|~";
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
           || specials.find(c) != std::string_view::npos;
}

bool isToken(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

// Only CR, LF and NUL are refused; tabs and bytes above 0x7F pass.
bool isFieldValue(const QByteArray& text)
{
    for (char c : text)
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    return true;
}

// The part must be non-empty, with no space, control or DEL; bytes above 0x7F pass.
bool isRequestLinePart(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F)
            return false;
    }
    return true;
}
} // namespace

std::optional<QByteArray> formatRequest(const Request& request)
{
    // Any bad field rejects the whole request; no partial bytes are returned.
    if (!isToken(request.method) || !isRequestLinePart(request.target) || !isRequestLinePart(request.version))
        return std::nullopt;
    QByteArray out = request.method + ' ' + request.target + ' ' + request.version + "\r\n";
    for (const Header& h : request.headers) {
        if (!isToken(h.first) || !isFieldValue(h.second))
            return std::nullopt;
        out += h.first + ": " + h.second + "\r\n";
    }
    out += "\r\n";
    out += request.body;
    return out;
}

// "a b" becomes "a%20b" and the byte 0xC3 becomes "%C3"; a '%' itself is kept as it is.
QByteArray encodeTarget(const QByteArray& resource)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(resource.size());
    for (char c : resource) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F) {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<QByteArray> ResponseHead::header(const QByteArray& name) const
{
    for (const Header& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return std::nullopt;
}

ParseResult parseResponseHead(const QByteArray& data, ResponseHead& head, qsizetype& headLength)
{
    // A head ends at the first empty line; bare LF line ends are accepted as most clients do.
    qsizetype end = -1;
    qsizetype bodyStart = -1;
    // Trace: in "HTTP/1.0 200 OK\r\n\r\nxy" the first LF is at 16 and is followed by CR LF, so end
    // is 16 and the body starts at 19.
    for (qsizetype i = data.indexOf('\n'); i >= 0; i = data.indexOf('\n', i + 1)) {
        if (i + 1 < data.size() && data[i + 1] == '\n') {
            end = i;
            bodyStart = i + 2;
            break;
        }
        if (i + 2 < data.size() && data[i + 1] == '\r' && data[i + 2] == '\n') {
            end = i;
            bodyStart = i + 3;
            break;
        }
    }
    // With no blank line yet, more data may complete the head, unless the bytes already exceed
    // maxHeadSize.
    if (end < 0)
        return data.size() > maxHeadSize ? ParseResult::Bad : ParseResult::NeedMore;
    if (bodyStart > maxHeadSize)
        return ParseResult::Bad;

    QList<QByteArray> lines = data.left(end).split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // A bare CR or a NUL left in a line would reach a header value, folded or not.
        if (line.contains('\r') || line.contains('\0'))
            return ParseResult::Bad;
    }

    ResponseHead parsed;
    const QByteArray& statusLine = lines.first();
    if (!statusLine.startsWith("HTTP/"))
        return ParseResult::Bad;
    const qsizetype sp1 = statusLine.indexOf(' ');
    if (sp1 < 0)
        return ParseResult::Bad;
    parsed.version = statusLine.left(sp1);
    const QByteArray rest = statusLine.mid(sp1 + 1);
    const qsizetype sp2 = rest.indexOf(' ');
    // The code is exactly three digits and the reason is optional: "HTTP/1.1 204" gives status 204
    // and an empty reason.
    const QByteArray code = sp2 < 0 ? rest : rest.left(sp2);
    if (code.size() != 3)
        return ParseResult::Bad;
    for (char c : code)
        if (c < '0' || c > '9')
            return ParseResult::Bad;
    parsed.status = code.toInt();
    parsed.reason = sp2 < 0 ? QByteArray() : rest.mid(sp2 + 1);
    // "099" passes the digit check but is refused here.
    if (parsed.status < 100)
        return ParseResult::Bad;

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) {
            // Folded continuation of the previous header.
            if (parsed.headers.isEmpty())
                return ParseResult::Bad;
            // Continuation text is trimmed and joined with one space.
            parsed.headers.last().second += ' ' + line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        // A line with no colon, or with one at the start, is not a header line.
        if (colon <= 0)
            return ParseResult::Bad;
        const QByteArray name = line.left(colon);
        if (!isToken(name))
            return ParseResult::Bad;
        const QByteArray value = line.mid(colon + 1).trimmed();
        parsed.headers.append(Header(name, value));
    }

    // Two different lengths make the body's end ambiguous: refuse such a reply.
    std::optional<QByteArray> length;
    for (const Header& h : parsed.headers) {
        if (h.first.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        // Repeated Content-Length lines with the same value are accepted.
        if (length && *length != h.second)
            return ParseResult::Bad;
        length = h.second;
    }

    // head and headLength change only on Done.
    head = std::move(parsed);
    headLength = bodyStart;
    return ParseResult::Done;
}

ParseResult parseFinalResponseHead(const QByteArray& data, ResponseHead& head, qsizetype& headStart,
                                   qsizetype& headLength)
{
    qsizetype start = 0;
    for (;;) {
        // A view into data without copying; it stays valid because data is not changed during the
        // loop.
        const QByteArray rest = QByteArray::fromRawData(data.constData() + start, data.size() - start);
        ResponseHead parsed;
        qsizetype length = 0;
        const ParseResult result = parseResponseHead(rest, parsed, length);
        // data.size() counts the interim heads too, so their total is bounded, not just the
        // current head.
        if (result == ParseResult::NeedMore)
            return data.size() > maxHeadSize ? ParseResult::Bad : ParseResult::NeedMore;
        if (result == ParseResult::Bad || start + length > maxHeadSize)
            return ParseResult::Bad;
        if (parsed.status >= 200) {
            head = std::move(parsed);
            headStart = start;
            headLength = start + length;
            return ParseResult::Done;
        }
        // Trace: "HTTP/1.1 100 Continue\r\n\r\n" is 25 bytes, so the final head is parsed from 25
        // and headStart is 25.
        start += length;
    }
}

QByteArray base64(const QByteArray& bytes)
{
    return bytes.toBase64();
}

QByteArray basicCredentials(const QByteArray& user, const QByteArray& password)
{
    return "Basic " + base64(user + ':' + password);
}

namespace {
bool bypassed(const QString& host, const QByteArray& noProxy)
{
    const QString h = host.toLower();
    for (QByteArray entry : noProxy.split(',')) {
        entry = entry.trimmed();
        if (entry.isEmpty())
            continue;
        // "*" sends every host direct.
        if (entry == "*")
            return true;
        QString e = QString::fromLatin1(entry).toLower();
        const qsizetype colon = e.lastIndexOf(u':');
        if (colon > 0 && !e.contains(u']'))
            e.truncate(colon);
        if (e.startsWith(u'.'))
            e.remove(0, 1);
        if (h == e || h.endsWith(u'.' + e))
            return true;
    }
    return false;
}
} // namespace

std::optional<Proxy> proxyFor(const QString& host, const QByteArray& httpProxy, const QByteArray& noProxy)
{
    const QByteArray text = httpProxy.trimmed();
    if (text.isEmpty() || bypassed(host, noProxy))
        return std::nullopt;
    QUrl url = QUrl::fromEncoded(text.contains("://") ? text : "http://" + text);
    if (!url.isValid() || url.scheme().compare(u"http", Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        return std::nullopt;
    Proxy proxy;
    proxy.host = url.host();
    proxy.port = quint16(url.port(80));
    // Proxy credentials come from the URL's user-info part; the port defaults to 80.
    proxy.user = url.userName().toUtf8();
    proxy.password = url.password().toUtf8();
    return proxy;
}

std::optional<Proxy> systemProxyFor(const QString& host)
{
    // Only the lower-case http_proxy: the upper-case one can be set by a CGI request's headers.
    QByteArray noProxy = qgetenv("no_proxy");
    // The lower-case no_proxy wins; NO_PROXY is read only when it is empty or unset.
    if (noProxy.isEmpty())
        noProxy = qgetenv("NO_PROXY");
    return proxyFor(host, qgetenv("http_proxy"), noProxy);
}

} // namespace platform::http
