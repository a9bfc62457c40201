// The HTTP/1.0 wire: request framing, response heads, Base64 and the proxy environment.
#include "HttpWire.h"

#include <gtest/gtest.h>

using namespace platform::http;

// The expected bytes show the exact framing: the method, target and "HTTP/1.0" on one line, each
// header as "Name: value" plus CRLF, an empty CRLF line, then the body unchanged. formatRequest
// adds no header of its own here, so Content-Length comes from the caller.
TEST(HttpWire, FormatsRequestLineHeadersAndBody)
{
    Request r;
    r.method = "POST";
    r.target = "/software/x.pl";
    r.headers = {Header("Host", "srv"), Header("Content-Length", "6")};
    r.body = "data=1";
    EXPECT_EQ(formatRequest(r).value(),
              QByteArray("POST /software/x.pl HTTP/1.0\r\nHost: srv\r\nContent-Length: 6\r\n\r\ndata=1"));
}

TEST(HttpWire, RefusesFieldsThatWouldBreakTheFraming)
{
    // Each entry differs from a default Request in one field only, so the refusal must come from
    // that field. The fields are a CR/LF inside a header value, a blank in a header name, in the
    // target and in the method, and a NUL in a value. The explicit length 3 keeps the NUL inside
    // the QByteArray. Assigning {} resets the Request between entries.
    const QList<Request> bad = [] {
        QList<Request> list;
        Request r;
        r.headers = {Header("User-Agent", "x\r\nX-Injected: 1")};
        list << r;
        r = {};
        r.headers = {Header("Bad Name", "x")};
        list << r;
        r = {};
        r.target = "/a b";
        list << r;
        r = {};
        r.method = "GE T";
        list << r;
        r = {};
        r.headers = {Header("Referer", QByteArray("a\0b", 3))};
        list << r;
        return list;
    }();
    for (const Request& r : bad)
        EXPECT_FALSE(formatRequest(r).has_value()) << r.target.constData();
}

TEST(HttpWire, EncodesTargetsThatHoldControlsBlanksOrNonAscii)
{
    // encodeTarget leaves '/', '?', '=' and '.' as they are. It turns blanks, CR, LF and bytes
    // above ASCII into uppercase %XX, so " " becomes %20, CRLF becomes %0D%0A and the UTF-8 bytes
    // C3 A9 become %C3%A9. A smuggled header line therefore stays inside the target.
    EXPECT_EQ(encodeTarget("/dir/new.exe?x=1"), QByteArray("/dir/new.exe?x=1"));
    EXPECT_EQ(encodeTarget("/a b\r\nHost: evil"), QByteArray("/a%20b%0D%0AHost:%20evil"));
    EXPECT_EQ(encodeTarget("/\xC3\xA9"), QByteArray("/%C3%A9"));
}

TEST(HttpWire, ParsesHeadsAndFindsTheBody)
{
    struct Case {
        QByteArray data;
        int status;
        qsizetype bodyAt;
        QByteArray length;
    };
    // bodyAt is the offset just past the blank line. In the first case, "HTTP/1.0 200 OK\r\n" is
    // 17 bytes and "Content-Length: 3\r\n" is 19, plus 2 gives 38. The second case shows that bare
    // LF endings, HTTP/1.1, a lowercase name and blanks around the value (trimmed to "12") are all
    // accepted: 23+21+1=45. The third case has no reason phrase and no Content-Length. In the
    // fourth, a continuation line is absorbed: 17+8+5+2=32.
    const Case cases[] = {
        {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc", 200, 38, "3"},
        {"HTTP/1.1 404 Not Found\nContent-length:  12 \n\nbody", 404, 45, "12"},
        {"HTTP/1.0 204\r\n\r\n", 204, 16, {}},
        {"HTTP/1.0 200 OK\r\nX-A: 1\r\n  2\r\n\r\n", 200, 32, {}},
    };
    for (const Case& c : cases) {
        ResponseHead head;
        qsizetype at = 0;
        ASSERT_EQ(parseResponseHead(c.data, head, at), ParseResult::Done) << c.data.constData();
        EXPECT_EQ(head.status, c.status);
        EXPECT_EQ(at, c.bodyAt) << c.data.constData();
        // The lookup ignores case: "content-length" finds "Content-Length".
        EXPECT_EQ(head.header("content-length").value_or(QByteArray()), c.length);
    }
    ResponseHead folded;
    qsizetype at = 0;
    parseResponseHead("HTTP/1.0 200 OK\r\nX-A: 1\r\n  2\r\n\r\n", folded, at);
    // The continuation's leading blanks collapse into one space joined to the previous value: "1"
    // and "  2" give "1 2".
    EXPECT_EQ(folded.header("X-A").value(), QByteArray("1 2"));
}

TEST(HttpWire, WaitsForMoreAndRefusesMalformedHeads)
{
    ResponseHead head;
    qsizetype at = 0;
    // Without the blank line, even when the input is empty, the parser asks for more rather than
    // failing.
    EXPECT_EQ(parseResponseHead("HTTP/1.0 200 OK\r\nContent-Le", head, at), ParseResult::NeedMore);
    EXPECT_EQ(parseResponseHead("", head, at), ParseResult::NeedMore);
    // The refused heads are: text that is no status line, a four-digit or non-numeric status, a
    // header line without a colon, two Content-Length fields, and a continuation before any
    // header. Also refused is a head passing maxHeadSize with no end, which is Bad rather than
    // NeedMore, so buffering stays bounded. So are a NUL in a folded line or a value (the explicit
    // lengths 36 and 28 keep the NUL), and a lone CR inside a value, inside a continuation, or
    // before CRLF.
    const QByteArray bad[] = {
        "<html>hello</html>\r\n\r\n",
        "HTTP/1.0 2000 OK\r\n\r\n",
        "HTTP/1.0 abc OK\r\n\r\n",
        "HTTP/1.0 200 OK\r\nno colon here\r\n\r\n",
        "HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Length: 500\r\n\r\n",
        "HTTP/1.0 200 OK\r\n folded first\r\n\r\n",
        "HTTP/1.0 200 OK\r\nX: " + QByteArray(maxHeadSize, 'a'),
        QByteArray("HTTP/1.0 200 OK\r\nX-A: 1\r\n 2\0evil\r\n\r\n", 36),
        QByteArray("HTTP/1.0 200 OK\r\nX-A: 1\0\r\n\r\n", 28),
        "HTTP/1.0 200 OK\r\nX-A: a\rSet-Cookie: b\r\n\r\n",
        "HTTP/1.0 200 OK\r\nX-A: 1\r\n 2\rb\r\n\r\n",
        "HTTP/1.0 200 OK\r\nX-A: 1\r\r\n\r\n",
    };
    for (const QByteArray& data : bad)
        EXPECT_EQ(parseResponseHead(data, head, at), ParseResult::Bad) << data.left(60).constData();
}

TEST(HttpWire, InterimHeadsAreSkippedAndBoundedWithTheFinalOne)
{
    // The 100 and 102 heads, including the 102's X-Step header, are skipped; only the final head's
    // fields are kept. start is where that final head begins and at is where its body begins,
    // which here is just before "ok".
    const QByteArray interim = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\nX-Step: 1\r\n\r\n";
    const QByteArray final = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n";
    ResponseHead head;
    qsizetype start = -1, at = -1;
    ASSERT_EQ(parseFinalResponseHead(interim + final + "ok", head, start, at), ParseResult::Done);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("X-Step"), std::nullopt);
    EXPECT_EQ(start, interim.size());
    EXPECT_EQ(at, interim.size() + final.size());
    ASSERT_EQ(parseFinalResponseHead(final, head, start, at), ParseResult::Done);
    EXPECT_EQ(start, 0);

    // Interim heads alone, or a final head cut short, need more bytes. Non-HTTP text after the
    // interim heads is Bad.
    EXPECT_EQ(parseFinalResponseHead(interim, head, start, at), ParseResult::NeedMore);
    EXPECT_EQ(parseFinalResponseHead(interim + "HTTP/1.1 2", head, start, at), ParseResult::NeedMore);
    EXPECT_EQ(parseFinalResponseHead(interim + "no reply\r\n\r\n", head, start, at), ParseResult::Bad);
    QByteArray endless;
    // The interim heads are repeated until they alone exceed maxHeadSize. Both calls are Bad, even
    // with a final head appended, so the limit counts interim and final bytes together.
    while (endless.size() <= maxHeadSize)
        endless += "HTTP/1.1 100 Continue\r\n\r\n";
    EXPECT_EQ(parseFinalResponseHead(endless, head, start, at), ParseResult::Bad);
    EXPECT_EQ(parseFinalResponseHead(endless + final, head, start, at), ParseResult::Bad);
}

TEST(HttpWire, Base64BasicCredentials)
{
    // The text encoded is the user, a colon and the password, behind "Basic ". base64 pads with
    // '=': the two bytes "ab" give three characters and one '='. Empty input gives empty output.
    EXPECT_EQ(basicCredentials("Aladdin", "open sesame"), QByteArray("Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="));
    EXPECT_EQ(base64(""), QByteArray(""));
    EXPECT_EQ(base64("ab"), QByteArray("YWI="));
}

TEST(HttpWire, ProxyFromEnvironmentTexts)
{
    auto p = proxyFor("updates.example.com", "http://user:pw@127.0.0.1:3128/", "");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(p->port, 3128);
    EXPECT_EQ(p->user, QByteArray("user"));
    EXPECT_EQ(p->password, QByteArray("pw"));
    EXPECT_EQ(proxyFor("srv", "proxy.lan:8080", "")->port, 8080);
    EXPECT_EQ(proxyFor("srv", "proxy.lan", "")->port, 80);

    struct Bypass {
        const char* host;
        const char* noProxy;
        bool direct;
    };
    // "*" bypasses every host. A domain entry, with or without a leading dot, matches itself and
    // its subdomains, but not "badexample.com", which merely ends in the same letters. Entries are
    // separated by commas, the host is compared without regard to case, and an entry with ":80"
    // still matches.
    const Bypass table[] = {
        {"srv", "", false},
        {"srv", "*", true},
        {"a.example.com", "example.com", true},
        {"a.example.com", ".example.com", true},
        {"example.com", ".example.com", true},
        {"badexample.com", "example.com", false},
        {"SRV", "other, srv:80", true},
    };
    for (const Bypass& b : table)
        EXPECT_EQ(!proxyFor(QString::fromLatin1(b.host), "http://p:1", b.noProxy).has_value(), b.direct)
            << b.host << " / " << b.noProxy;
    // A nullopt result means a direct connection. This happens with an empty proxy text and with a
    // scheme other than http.
    EXPECT_FALSE(proxyFor("srv", "", "").has_value());
    EXPECT_FALSE(proxyFor("srv", "https://p:1", "").has_value());
}
