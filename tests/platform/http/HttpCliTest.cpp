// THttpCli against a loopback peer that records every byte and misbehaves on purpose.
#include "RecordingServer.h"

#include "Guard.h"
#include "HttpCli.h"

#include <QBuffer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

using platform::EHttpException;
using platform::THttpCli;
using testsupport::RecordingServer;

namespace {
const char* const Path = "/software/snippary/feedback/server.pl";
const QByteArray Accept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
const QByteArray Agent = "Fenmore Snippary Feedback Agent";
const QByteArray FormType = "application/x-www-form-urlencoded";
// Every character the form format would escape, a line break and non-ASCII letters.
const QByteArray Body = "data=a&b=c 100% \r\nZo\xC3\xAB \xE4\xF6\r\n&name=Ren\xC3\xA9 & =";

struct Failure {
    QString message;
    int code;
};

class HttpCliTest : public testing::Test {
protected:
    void SetUp() override
    {
        cli.URL = url("127.0.0.1:" + QString::number(server.port()));
        cli.Agent = QString::fromLatin1(Agent);
        cli.Accept = QString::fromLatin1(Accept);
        cli.ContentTypePost = QString::fromLatin1(FormType);
        cli.Timeout = 5000;
        send.setData(Body);
        send.open(QIODevice::ReadOnly);
        cli.SendStream = &send;
        rcvd.open(QIODevice::WriteOnly);
        cli.OnCommand = [this](QObject* s, QByteArray& line) {
            EXPECT_EQ(s, &cli);
            events << "cmd " + line;
        };
        cli.OnDocBegin = [this](QObject*) {
            events << "begin";
            cli.RcvdStream = &rcvd;
        };
        cli.OnDocEnd = [this](QObject*) { events << "end"; };
        cli.OnRequestDone = [this](QObject*, platform::THttpRequest type, quint16 error) {
            EXPECT_EQ(type, platform::httpPOST);
            events << "done " + QByteArray::number(error);
        };
    }

    static QString url(const QString& host) { return "http://" + host + Path; }

    // Post, and what it raised.
    std::optional<Failure> post()
    {
        try {
            cli.Post();
        } catch (const EHttpException& e) {
            return Failure{e.message(), e.ErrorCode};
        }
        return std::nullopt;
    }

    QByteArray head(const QByteArray& target, const QByteArray& host, const QByteArray& extra = {})
    {
        return "POST " + target + " HTTP/1.0\r\nAccept: " + Accept + "\r\nContent-Type: " + FormType
               + "\r\nUser-Agent: " + Agent + "\r\nHost: " + host
               + "\r\nContent-Length: " + QByteArray::number(Body.size()) + "\r\n" + extra + "\r\n";
    }

    RecordingServer server;
    THttpCli cli;
    QBuffer send, rcvd;
    QList<QByteArray> events;
};

TEST_F(HttpCliTest, SendsExactlyTheRequestAndDeliversTheReply)
{
    server.answer(RecordingServer::reply("HTTP/1.0 200 OK", "Thank you\r\n", "Content-Type: Text/HTML\r\n"));
    EXPECT_FALSE(post());

    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].toStdString(), (head(Path, host) + Body).toStdString());

    QList<QByteArray> expected;
    for (const QByteArray& line : head(Path, host).split('\n'))
        if (!line.isEmpty())
            expected << "cmd " + line.chopped(1);
    expected << "begin"
             << "end"
             << "done 0";
    EXPECT_EQ(events, expected);

    EXPECT_EQ(rcvd.data(), "Thank you\r\n");
    EXPECT_EQ(cli.StatusCode(), 200);
    EXPECT_EQ(cli.ReasonPhrase(), "OK");
    EXPECT_EQ(cli.DocName(), "server.pl");
    EXPECT_EQ(cli.ContentType(), "text/html");
    EXPECT_EQ(cli.RcvdHeader(), QStringList({"HTTP/1.0 200 OK", "Content-Type: Text/HTML", "Content-Length: 11"}));
    EXPECT_EQ(cli.RcvdCount(), 11);
    EXPECT_FALSE(cli.Busy());
}

TEST_F(HttpCliTest, CommandHandlerCanChangeALine)
{
    server.answer(RecordingServer::reply("HTTP/1.0 200 OK", "x"));
    cli.OnCommand = [](QObject*, QByteArray& line) {
        if (line.startsWith("User-Agent: "))
            line = "User-Agent: Other";
    };
    EXPECT_FALSE(post());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].contains("\r\nUser-Agent: Other\r\nHost: "));
    EXPECT_FALSE(server.requests()[0].contains(Agent));
}

// The events run from socket slots: what a handler throws goes to the exception sink, never
// through Qt, and the request still ends as the reply says.
TEST_F(HttpCliTest, WhatAHandlerThrowsGoesToTheExceptionSinkAndThePostGoesOn)
{
    server.answer(RecordingServer::reply("HTTP/1.0 200 OK", "Thank you\r\n"));
    QStringList caught;
    const platform::ExceptionSink previous = platform::SetExceptionSink(
        [&](const std::exception& e) { caught << QString::fromUtf8(e.what()); });
    bool commandThrew = false;
    cli.OnCommand = [&](QObject*, QByteArray&) {
        if (!std::exchange(commandThrew, true))
            throw std::runtime_error("cmd");
    };
    cli.OnDocBegin = [this](QObject*) {
        cli.RcvdStream = &rcvd;
        throw std::runtime_error("begin");
    };
    cli.OnDocEnd = [](QObject*) { throw std::runtime_error("end"); };
    cli.OnRequestDone = [](QObject*, platform::THttpRequest, quint16) { throw std::runtime_error("done"); };
    const std::optional<Failure> failure = post();
    platform::SetExceptionSink(previous);
    EXPECT_FALSE(failure);
    EXPECT_EQ(caught, QStringList({"cmd", "begin", "end", "done"}));
    EXPECT_EQ(rcvd.data(), "Thank you\r\n");
    EXPECT_FALSE(cli.Busy());
}

struct ProxyCase {
    const char* name;
    bool portInAddress; // else the port comes from ProxyPort
    const char* user;
    const char* password;
    QByteArray authLine;
};

void PrintTo(const ProxyCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpCliProxyTest : public HttpCliTest, public testing::WithParamInterface<ProxyCase> {};

TEST_P(HttpCliProxyTest, ConnectsToTheProxyWithTheWholeUrl)
{
    const ProxyCase& c = GetParam();
    server.answer(RecordingServer::reply("HTTP/1.0 200 OK", "ok"));
    // The server's name does not resolve here: the request can only arrive through the proxy.
    cli.URL = url("www.fenmore.example");
    const QString port = QString::number(server.port());
    cli.Proxy = c.portInAddress ? "127.0.0.1:" + port : QStringLiteral("127.0.0.1");
    cli.ProxyPort = c.portInAddress ? QStringLiteral("1") : port;
    cli.ProxyUsername = c.user;
    cli.ProxyPassword = c.password;

    EXPECT_FALSE(post());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].toStdString(),
              (head("http://www.fenmore.example" + QByteArray(Path), "www.fenmore.example", c.authLine) + Body)
                  .toStdString());
    EXPECT_EQ(cli.StatusCode(), 200);
}

INSTANTIATE_TEST_SUITE_P(
    Proxies, HttpCliProxyTest,
    testing::Values(ProxyCase{"OwnPort", true, "", "", ""}, ProxyCase{"ProxyPort", false, "", "", ""},
                    ProxyCase{"PasswordWithoutUser", true, "", "s3cret", ""},
                    ProxyCase{"UserAndPassword", false, "feedback", "s3cret",
                              "Proxy-Authorization: Basic ZmVlZGJhY2s6czNjcmV0\r\n"},
                    ProxyCase{"EmptyPassword", true, "feedback", "", "Proxy-Authorization: Basic ZmVlZGJhY2s6\r\n"}),
    [](const testing::TestParamInfo<ProxyCase>& info) { return std::string(info.param.name); });

TEST_F(HttpCliTest, ProxyFieldsAreIgnoredWithoutAProxyAddress)
{
    server.answer(RecordingServer::reply("HTTP/1.0 200 OK", "ok"));
    cli.ProxyPort = "1";
    cli.ProxyUsername = "feedback";
    cli.ProxyPassword = "s3cret";
    EXPECT_FALSE(post());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].toStdString(),
              (head(Path, "127.0.0.1:" + QByteArray::number(server.port())) + Body).toStdString());
}

struct ReplyCase {
    const char* name;
    QByteArray reply;
    bool raises;
    int status;
    const char* reason;
    quint16 error;
    QList<QByteArray> events; // after the request lines
    QByteArray document;
};

void PrintTo(const ReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpCliReplyTest : public HttpCliTest, public testing::WithParamInterface<ReplyCase> {};

TEST_P(HttpCliReplyTest, EndsAsTheReplySays)
{
    const ReplyCase& c = GetParam();
    server.answer(c.reply);
    const std::optional<Failure> failure = post();

    EXPECT_EQ(failure.has_value(), c.raises);
    if (failure) {
        EXPECT_EQ(failure->message, c.reason);
        EXPECT_EQ(failure->code, c.status);
    }
    EXPECT_EQ(cli.StatusCode(), c.status);
    EXPECT_EQ(cli.ReasonPhrase(), c.reason);
    EXPECT_EQ(events.mid(7), c.events);
    EXPECT_EQ(rcvd.data(), c.document);
}

const QList<QByteArray> whole{"begin", "end", "done 0"};

INSTANTIATE_TEST_SUITE_P(
    Replies, HttpCliReplyTest,
    testing::Values(
        ReplyCase{"NotFound", RecordingServer::reply("HTTP/1.0 404 Not Found", "gone"), true, 404, "Not Found", 0,
                  whole, "gone"},
        ReplyCase{"ServerError",
                  RecordingServer::reply("HTTP/1.0 500 Internal Server Error", ""),
                  true,
                  500,
                  "Internal Server Error",
                  0,
                  {"done 0"},
                  ""},
        ReplyCase{"EmptyBody", RecordingServer::reply("HTTP/1.0 200 OK", ""), false, 200, "OK", 0, {"done 0"}, ""},
        ReplyCase{"NoLengthNoBody", "HTTP/1.1 200 Fine\r\n\r\n", false, 200, "Fine", 0, {"done 0"}, ""},
        ReplyCase{"NoLengthBodyToClose", "HTTP/1.0 200 OK\r\n\r\nall of it", false, 200, "OK", 0, whole, "all of it"},
        ReplyCase{"BytesPastTheLength", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", false, 200, "OK", 0,
                  whole, "abc"},
        ReplyCase{"CutBody",
                  "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\npart",
                  true,
                  404,
                  "Document cut short",
                  platform::httperrBodyCut,
                  {"begin", "done 7"},
                  "part"},
        ReplyCase{"NoReply",
                  "",
                  true,
                  404,
                  "Connection closed before the reply was complete",
                  platform::httperrConnectionBroken,
                  {"done 5"},
                  ""},
        ReplyCase{"NotHttp",
                  "SSH-2.0-OpenSSH\r\n\r\n",
                  true,
                  404,
                  "Bad reply from server",
                  platform::httperrBadReply,
                  {"done 8"},
                  ""},
        ReplyCase{"BadLength",
                  "HTTP/1.0 200 OK\r\nContent-Length: many\r\n\r\nx",
                  true,
                  404,
                  "Bad reply from server",
                  platform::httperrBadReply,
                  {"done 8"},
                  ""}),
    [](const testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST_F(HttpCliTest, LocalFailuresClearThePreviousReply)
{
    server.answer(RecordingServer::reply("HTTP/1.0 200 OK", "x", "Content-Type: text/plain\r\n"));
    ASSERT_FALSE(post());
    ASSERT_FALSE(cli.RcvdHeader().isEmpty());

    struct Case {
        QString url;
        QString proxy;
        const char* reason;
        quint16 error;
    } cases[] = {
        {url("127.0.0.1:" + QString::number(RecordingServer::closedPort())), "", "Connection refused",
         platform::httperrConnectionRefused},
        {url("nowhere.invalid"), "", "Host name not found", platform::httperrHostNotFound},
        {"ftp://127.0.0.1/x", "", "Invalid URL", platform::httperrBadRequest},
        {url("127.0.0.1"), "127.0.0.1:99999", "Invalid proxy address or port", platform::httperrBadRequest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        events.clear();
        cli.URL = c.url;
        cli.Proxy = c.proxy;
        const std::optional<Failure> failure = post();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, c.reason);
        EXPECT_EQ(failure->code, 404);
        EXPECT_EQ(cli.StatusCode(), 404);
        EXPECT_TRUE(cli.RcvdHeader().isEmpty());
        EXPECT_TRUE(cli.ContentType().isEmpty());
        EXPECT_EQ(events, QList<QByteArray>{"done " + QByteArray::number(c.error)});
    }
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(HttpCliTest, AbortEndsAStalledRequest)
{
    // The head and part of the body, then silence.
    server.answer("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\npart", true);
    server.onRequest = [this] { QTimer::singleShot(50, &cli, [this] { cli.Abort(); }); };
    const std::optional<Failure> failure = post();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "Connection aborted on request");
    EXPECT_EQ(failure->code, 404);
    EXPECT_EQ(events.mid(7), QList<QByteArray>({"begin", "done 2"}));

    events.clear();
    cli.Abort(); // nothing runs: no event
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(HttpCliTest, AbortWhileSendingStopsTheRequest)
{
    server.answer(RecordingServer::reply("HTTP/1.0 200 OK", "x"));
    cli.OnCommand = [this](QObject*, QByteArray& line) {
        events << line.left(4);
        if (line.startsWith("Host"))
            cli.Abort();
    };
    const std::optional<Failure> failure = post();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "Connection aborted on request");
    EXPECT_EQ(events, QList<QByteArray>({"POST", "Acce", "Cont", "User", "Host", "done 2"}));
    QEventLoop wait; // give a whole request the time to arrive, had it been sent
    QTimer::singleShot(50, &wait, &QEventLoop::quit);
    wait.exec();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HttpCliTest, SilenceEndsTheRequestAfterTimeout)
{
    server.answer("", true);
    cli.Timeout = 200;
    const std::optional<Failure> failure = post();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "Connection timed out");
    EXPECT_EQ(events.mid(7), QList<QByteArray>{"done 6"});
}

TEST_F(HttpCliTest, SecondPostWhileBusyRaisesAtOnce)
{
    server.answer(RecordingServer::reply("HTTP/1.0 200 OK", "fine"));
    std::optional<Failure> second;
    cli.OnCommand = [this, &second](QObject*, QByteArray& line) {
        if (line.startsWith("POST ")) {
            EXPECT_TRUE(cli.Busy());
            second = post();
        }
    };
    EXPECT_FALSE(post());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->code, platform::httperrBusy);
    EXPECT_EQ(events, QList<QByteArray>({"begin", "end", "done 0"})); // one request, one done
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(rcvd.data(), "fine");
}

TEST_F(HttpCliTest, ReceiveStreamThatRefusesTheBodyFailsThePost)
{
    server.answer(RecordingServer::reply("HTTP/1.0 200 OK", "body"));
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    cli.OnDocBegin = [&](QObject*) { cli.RcvdStream = &readOnly; };
    const std::optional<Failure> failure = post();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "Cannot write the document");
    EXPECT_EQ(events.mid(7), QList<QByteArray>{"done 10"});
}

TEST_F(HttpCliTest, InterimHeadsAreSkippedAndTheReplyIsTheHeadAfterThem)
{
    server.answer("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\nX-Step: 1\r\n\r\n"
                  + RecordingServer::reply("HTTP/1.1 200 OK", "Thanks", "Content-Type: Text/Plain\r\n"));
    EXPECT_FALSE(post());
    EXPECT_EQ(cli.StatusCode(), 200);
    EXPECT_EQ(cli.ReasonPhrase(), "OK");
    EXPECT_EQ(cli.RcvdHeader(), (QStringList{"HTTP/1.1 200 OK", "Content-Type: Text/Plain", "Content-Length: 6"}));
    EXPECT_EQ(cli.ContentType(), "text/plain");
    EXPECT_EQ(events.mid(7), whole);
    EXPECT_EQ(rcvd.data(), "Thanks");

    events.clear();
    server.answer("HTTP/1.1 100 Continue\r\n\r\n"); // and then the server closes
    const std::optional<Failure> failure = post();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "Connection closed before the reply was complete");
    EXPECT_EQ(events.mid(7), QList<QByteArray>{"done 5"});
}

TEST_F(HttpCliTest, RepliesWithoutEndFailAtABoundOfOurs)
{
    server.endlessCap = qint64(32) << 20;
    cli.MaxDocSize = qint64(1) << 20;
    struct Case {
        const char* name;
        RecordingServer::Reply reply;
        const char* reason;
        quint16 error;
    };
    const Case cases[] = {
        {"a body",
         {"HTTP/1.0 200 OK\r\n\r\n", false, "0123456789"},
         "Document larger than 1 MB",
         platform::httperrTooLarge},
        {"an announced body",
         {"HTTP/1.0 200 OK\r\nContent-Length: 2000000000\r\n\r\n", false, "0123456789"},
         "Document larger than 1 MB",
         platform::httperrTooLarge},
        {"interim heads",
         {{}, false, "HTTP/1.1 100 Continue\r\n\r\n"},
         "Bad reply from server",
         platform::httperrBadReply},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        rcvd.close();
        rcvd.setData(QByteArray());
        rcvd.open(QIODevice::WriteOnly);
        server.on(Path, c.reply);
        const std::optional<Failure> failure = post();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, c.reason);
        EXPECT_EQ(failure->code, 404);
        EXPECT_EQ(events.last(), "done " + QByteArray::number(c.error));
        EXPECT_LE(rcvd.size(), cli.MaxDocSize);
    }
    testsupport::settle(100);
    EXPECT_LT(server.streamed(), server.endlessCap); // the client hung up each time
}

TEST(HttpCliLifetime, HandlerMayDestroyTheClient)
{
    RecordingServer server;
    server.answer(RecordingServer::reply("HTTP/1.0 200 OK", "body"));
    auto cli = std::make_unique<THttpCli>();
    cli->URL = "http://127.0.0.1:" + QString::number(server.port()) + "/x";
    cli->OnDocBegin = [&](QObject*) { cli.reset(); };
    EXPECT_THROW(cli->Post(), EHttpException);
    EXPECT_FALSE(cli);
}

} // namespace
