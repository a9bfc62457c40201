// The post: the exact request bytes, the echo of the exchange, the reply and every outcome.
#include "Feedback.h"
#include "CodeMemo.h"
#include "RecordingServer.h"
#include "Seams.h"
#include "WorkDir.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBlock>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include <unistd.h>

using testsupport::RecordingServer;

namespace {

// The path every post goes to; the saved reply file in the working folder, server.pl, shares its
// last part.
const QString kPath = QStringLiteral("/software/snippary/feedback/server.pl");
// The fixed header lines that come between the request line and Host, each ending in CRLF.
const QByteArray kHeadTail = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\n"
                             "User-Agent: Fenmore Snippary Feedback Agent\r\n";

class Send : public testing::Test {
protected:
    void SetUp() override { NewForm(); }
    void NewForm()
    {
        // A fresh form is pointed at the loopback server with a 5-second timeout, set on the last
        // page and given "Send" as the button text.
        form = std::make_unique<TFeedbackFrm>();
        form->HttpCli1->Timeout = 5000;
        form->HttpCli1->URL = QStringLiteral("http://127.0.0.1:%1").arg(server.port()) + kPath;
        form->Name->setText("Ann");
        form->SendData->setPlainText("Name: Ann\nEnd\n");
        form->show();
        form->Pages->setCurrentIndex(2);
        form->Next->setText("Send");
    }
    // Enters the Sending page as the Send button does.
    void SendNow() { form->NextClick(); }
    // One entry per line of the echo; a trailing newline would add an empty last entry.
    QStringList Echo() const { return form->DisplayMemo->toPlainText().split('\n'); }
    QStringList EchoAfterRequestLines() const
    {
        const QStringList echo = Echo();
        // A line that is exactly "cmd > " is the echoed blank line that ends the request head.
        // Without it, the whole echo is returned.
        const qsizetype blank = echo.indexOf("cmd > ");
        return blank < 0 ? echo : echo.mid(blank + 1);
    }

    testsupport::TempWorkDir dir;
    RecordingServer server;
    std::unique_ptr<TFeedbackFrm> form;
};

// Sanitizers keep freed memory aside, so resident memory says nothing about what is given back.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The program's resident memory.
qint64 ResidentBytes()
{
    // The second field of statm counts resident pages, e.g. 5000 pages of 4096 bytes give
    // 20,480,000 bytes; -1 means the file could not be read.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

QByteArray Body(const QByteArray& report, const QByteArray& name)
{
    // The body as the server should receive it, joined without URL encoding: Body("x", "Ann")
    // gives "data=x&name=Ann".
    return "data=" + report + "&name=" + name;
}

} // namespace

TEST_F(Send, ASuccessfulPostEchoesTheExchangeAndShowsTheReply)
{
    // Proxy fields filled but the box unchecked: a direct request.
    form->ProxyAddress->setText("127.0.0.1:1");
    // Credentials are filled in too but go unused without the check box.
    form->ProxyUsername->setText("ann");
    // An older reply file, which a successful post replaces.
    dir.write("server.pl", "an older reply\r\n");
    server.answer(
        RecordingServer::reply("HTTP/1.0 200 OK", "Thank you.\r\nSecond line\r\n", "Content-Type: Text/Plain\r\n"));
    SendNow();

    ASSERT_EQ(server.requests().size(), 1);
    // The line breaks of SendData go out as CRLF.
    const QByteArray body = Body("Name: Ann\r\nEnd\r\n", "Ann");
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.port());
    EXPECT_EQ(server.requests()[0].toStdString(),
              ("POST " + kPath.toUtf8() + " HTTP/1.0\r\n" + kHeadTail + "Host: " + host
               + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body)
                  .toStdString());

    const QStringList echo = Echo();
    // The request head is echoed line by line with "cmd > " and ends with the blank line; the body
    // is not echoed.
    EXPECT_EQ(echo.mid(0, 7), (QStringList{"cmd > POST " + kPath + " HTTP/1.0",
                                           "cmd > Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*",
                                           "cmd > Content-Type: application/x-www-form-urlencoded",
                                           "cmd > User-Agent: Fenmore Snippary Feedback Agent",
                                           "cmd > Host: " + QString::fromUtf8(host),
                                           "cmd > Content-Length: " + QString::number(body.size()), "cmd > "}));
    // Content-Length 25 is "Thank you.\r\n" (12 bytes) plus "Second line\r\n" (13 bytes).
    EXPECT_EQ(echo.mid(7), (QStringList{"text/plain => server.pl", "Document = server.pl", "RequestDone Error = 0",
                                        "StatusCode = 200", "hdr>HTTP/1.0 200 OK", "hdr>Content-Type: Text/Plain",
                                        "hdr>Content-Length: 25"}));
    // Doc shows the reply with LF breaks and without the final one, while the file keeps the raw
    // bytes.
    EXPECT_EQ(form->Doc->toPlainText(), "Thank you.\nSecond line");
    EXPECT_EQ(dir.read("server.pl"), "Thank you.\r\nSecond line\r\n");
    EXPECT_EQ(form->Status->text(), "Finished.");
    EXPECT_TRUE(form->RequestFinished);
    // The idle handler swaps the buttons once the request has finished.
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->CloseBtn->isVisible());
    EXPECT_FALSE(form->Next->isVisible());
    EXPECT_FALSE(form->Cancel->isEnabled());
    EXPECT_FALSE(form->Back->isEnabled());
}

TEST_F(Send, SpecialCharactersGoOutByteForByteAndTheLengthCountsBytes)
{
    // Characters that have a meaning in form encoding, and non-ASCII text, go out unescaped.
    form->Name->setText(QString::fromUtf8("Zo\u00eb & Co=100%"));
    form->SendData->setPlainText(QString::fromUtf8("a&b=c%d\n\u00c4rger \u20ac\n"));
    server.answer(RecordingServer::reply("HTTP/1.0 200 OK", "ok"));
    SendNow();
    ASSERT_EQ(server.requests().size(), 1);
    // Content-Length counts UTF-8 bytes, so the euro sign alone adds three.
    const QByteArray body = Body("a&b=c%d\r\n\xc3\x84rger \xe2\x82\xac\r\n", "Zo\xc3\xab & Co=100%");
    EXPECT_TRUE(
        server.requests()[0].endsWith("\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body));
}

TEST_F(Send, AnEmptyNameEndsTheBodyInNameIs)
{
    form->Name->clear();
    server.answer(RecordingServer::reply("HTTP/1.0 200 OK", "ok"));
    SendNow();
    ASSERT_EQ(server.requests().size(), 1);
    // With the name field empty, nothing follows "&name=".
    EXPECT_TRUE(server.requests()[0].endsWith("&name="));
}

struct ProxyCase {
    const char* label;
    bool ownPort; // the address names the port, else ProxyPort does
    QString user;
    QString password;
    QByteArray authorization; // the header line's value, empty for none
};

void PrintTo(const ProxyCase& c, std::ostream* os)
{
    *os << c.label;
}

class SendThroughProxy : public Send, public testing::WithParamInterface<ProxyCase> {};

TEST_P(SendThroughProxy, TheRequestLineHoldsTheWholeUrlAndCredentialsAreMasked)
{
    const ProxyCase& c = GetParam();
    // The URL names the real host while the proxy is the loopback server, so the request line
    // carries the absolute URL and Host carries the URL's host.
    form->HttpCli1->URL = "http://" + TFeedbackFrm::FeedbackHost + kPath;
    form->CheckBox2->setChecked(true);
    const QString port = QString::number(server.port());
    // With ownPort, the port in the address wins and ProxyPort 1 is ignored; otherwise ProxyPort
    // supplies the port.
    form->ProxyAddress->setText(c.ownPort ? "127.0.0.1:" + port : QStringLiteral("127.0.0.1"));
    form->ProxyPort->setText(c.ownPort ? QStringLiteral("1") : port);
    form->ProxyUsername->setText(c.user);
    form->ProxyPassword->setText(c.password);
    server.answer(RecordingServer::reply("HTTP/1.0 200 OK", "ok"));
    SendNow();

    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray body = Body("Name: Ann\r\nEnd\r\n", "Ann");
    QByteArray expected = "POST http://www.fenmore.example" + kPath.toUtf8() + " HTTP/1.0\r\n" + kHeadTail
                          + "Host: www.fenmore.example\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    // In these cases the header follows Content-Length whenever a user name is given.
    if (!c.authorization.isEmpty())
        expected += "Proxy-Authorization: Basic " + c.authorization + "\r\n";
    expected += "\r\n" + body;
    EXPECT_EQ(server.requests()[0].toStdString(), expected.toStdString());

    const QString shown = form->DisplayMemo->toPlainText();
    // The echo shows the header with asterisks in place of the credentials and never shows the
    // encoded value.
    EXPECT_EQ(shown.contains("cmd > Proxy-Authorization: Basic ********\n"), !c.authorization.isEmpty());
    if (!c.authorization.isEmpty()) {
        EXPECT_FALSE(shown.contains(QString::fromLatin1(c.authorization)));
    }
    EXPECT_EQ(form->Status->text(), "Finished.");
}

INSTANTIATE_TEST_SUITE_P(Proxies, SendThroughProxy,
                         testing::Values(ProxyCase{"OwnPortNoUser", true, {}, "ignored", {}},
                                         ProxyCase{"ProxyPortWithUser", false, "ann", "s3cret", "YW5uOnMzY3JldA=="},
                                         ProxyCase{"UserWithEmptyPassword", true, "ann", {}, "YW5uOg=="}),
                         [](const testing::TestParamInfo<ProxyCase>& info) { return std::string(info.param.label); });

struct FailureCase {
    const char* label;
    QByteArray reply; // what the server sends; empty: nobody listens
    QString url;      // in place of the loopback server's
    int status;
    QString reason;    // expected reason phrase; empty: any text naming the failure
    bool localFailure; // a non-zero error number
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.label;
}

class SendFails : public Send, public testing::WithParamInterface<FailureCase> {};

TEST_P(SendFails, FailureLinesAndTheOldReplyStaysUnshown)
{
    const FailureCase& c = GetParam();
    dir.write("server.pl", "an older reply\r\n");
    if (!c.url.isEmpty()) {
        form->HttpCli1->URL = c.url;
    } else if (c.reply.isEmpty()) {
        // closed goes out of scope at the end of this branch, so its port is free again and the
        // post is refused.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        form->HttpCli1->URL = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()) + kPath;
    } else {
        server.answer(c.reply);
    }
    SendNow();

    const QStringList after = Echo();
    ASSERT_GE(after.size(), 4);
    // The last four echo lines hold the outcome: the error number, the failure line, the status
    // and the reason.
    const QStringList last = after.mid(after.size() - 4);
    EXPECT_TRUE(last[0].startsWith("RequestDone Error = ")) << last[0].toStdString();
    // A local failure has a non-zero error number, while an HTTP error status comes with 0.
    EXPECT_EQ(last[0] == "RequestDone Error = 0", !c.localFailure) << last[0].toStdString();
    EXPECT_EQ(last[1], "POST Failed !");
    // In failure lines, three spaces after StatusCode line it up with ReasonPhrase.
    EXPECT_EQ(last[2], "StatusCode   = " + QString::number(c.status));
    if (c.reason.isEmpty()) {
        EXPECT_GT(last[3].size(), QString("ReasonPhrase = ").size()) << last[3].toStdString();
    } else {
        EXPECT_EQ(last[3], "ReasonPhrase = " + c.reason);
    }
    EXPECT_EQ(form->Status->text(), "Failed.");
    // On failure, no reply is shown.
    EXPECT_TRUE(form->Doc->toPlainText().isEmpty());
    if (c.localFailure) {
        // Checked for local failures only, where no reply came back to replace the file.
        EXPECT_EQ(dir.read("server.pl"), "an older reply\r\n");
    }
    EXPECT_TRUE(form->RequestFinished);
    EXPECT_TRUE(form->CloseBtn->isVisible());
}

// The local failures (refused, an unknown .invalid host that never resolves, a body cut 89 bytes
// short of its length) all report status 404 with a reason naming the failure.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SendFails,
    testing::Values(
        FailureCase{
            "NotFound", RecordingServer::reply("HTTP/1.0 404 Not Found", "<h1>gone</h1>"), {}, 404, "Not Found", false},
        FailureCase{"ServerError",
                    RecordingServer::reply("HTTP/1.1 500 Internal Server Error", ""),
                    {},
                    500,
                    "Internal Server Error",
                    false},
        FailureCase{"Refused", {}, {}, 404, {}, true},
        FailureCase{"UnknownHost", {}, "http://no-such-host.invalid" + kPath, 404, {}, true},
        FailureCase{"CutBody", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nonly a part", {}, 404, {}, true}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.label); });

TEST_F(Send, AReplyWithoutABodyFinishesWithAnEmptyDoc)
{
    dir.write("server.pl", "an older reply\r\n");
    // A zero-length body produces no "text/plain => server.pl" lines, and the old reply file is
    // not replaced.
    server.answer("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n");
    SendNow(); // strict seams: an error box here fails the test
    EXPECT_TRUE(form->Doc->toPlainText().isEmpty());
    EXPECT_EQ(dir.read("server.pl"), "an older reply\r\n");
    EXPECT_EQ(form->Status->text(), "Finished.");
    EXPECT_TRUE(form->RequestFinished);
    EXPECT_EQ(EchoAfterRequestLines(), (QStringList{"RequestDone Error = 0", "StatusCode = 200", "hdr>HTTP/1.0 200 OK",
                                                    "hdr>Content-Length: 0"}));
}

TEST_F(Send, CancelDuringAStalledPostEndsItAndClosesWithoutSaving)
{
    server.answer({}, true);
    bool cancelEnabled = false;
    // Fires 300 ms in, while SendNow is still waiting on the stalled server, and clicks Cancel as
    // a user would.
    QTimer::singleShot(300, form.get(), [this, &cancelEnabled] {
        cancelEnabled = form->Cancel->isEnabled();
        EXPECT_FALSE(form->Next->isEnabled());
        EXPECT_FALSE(form->Back->isEnabled());
        form->Cancel->click();
    });
    SendNow();
    EXPECT_TRUE(cancelEnabled);
    // Cancel ended the request and also closed the wizard.
    EXPECT_FALSE(form->isVisible());
    const QStringList echo = EchoAfterRequestLines();
    ASSERT_EQ(echo.size(), 4);
    EXPECT_NE(echo[0], "RequestDone Error = 0");
    EXPECT_EQ(echo[1], "POST Failed !");
    EXPECT_EQ(echo[2], "StatusCode   = 404");
    // Neither the settings file nor a reply file was written.
    EXPECT_FALSE(dir.exists("snippary.ini"));
    EXPECT_FALSE(dir.exists("server.pl"));
}

TEST_F(Send, ASecondPostWhileOneRunsFailsAtOnceWithoutEndingTheRequest)
{
    server.answer({}, true);
    QStringList nested;
    bool finishedAfterNested = true;
    QTimer::singleShot(300, form.get(), [&] {
        // A second post, started while the first one is stalled.
        SendReport(form.get());
        nested = Echo();
        // RequestFinished still being false shows that the nested failure did not end the first
        // request.
        finishedAfterNested = form->RequestFinished;
        // Ends the stalled request so that SendNow can return.
        form->HttpCli1->Abort();
    });
    SendNow();
    // The echo then holds only the nested failure's three lines, starting with the failure line.
    ASSERT_EQ(nested.size(), 3) << nested.join(" | ").toStdString();
    EXPECT_EQ(nested[0], "POST Failed !");
    EXPECT_FALSE(finishedAfterNested);
}

TEST_F(Send, AnInterimHeadIsSkippedAndTheReplyIsTheHeadAfterIt)
{
    // A 100 Continue head comes first; Content-Length 12 is "Thank you.\r\n".
    server.answer("HTTP/1.1 100 Continue\r\n\r\n" + RecordingServer::reply("HTTP/1.1 200 OK", "Thank you.\r\n"));
    SendNow();
    EXPECT_EQ(EchoAfterRequestLines(), (QStringList{"text/plain => server.pl", "Document = server.pl",
                                                    "RequestDone Error = 0", "StatusCode = 200", "hdr>HTTP/1.1 200 OK",
                                                    "hdr>Content-Type: text/plain", "hdr>Content-Length: 12"}));
    EXPECT_EQ(form->Doc->toPlainText(), "Thank you.");
    EXPECT_EQ(dir.read("server.pl"), "Thank you.\r\n");
    EXPECT_EQ(form->Status->text(), "Finished.");
}

TEST_F(Send, AReplyWithoutEndFailsAtItsBoundAndTheOldReplyFileStays)
{
    // The older reply must survive a reply that runs past the size bound.
    dir.write("server.pl", "an older reply\r\n");
    // Should the client not stop, the server falls silent past the bound instead of ending the reply.
    server.endlessCap = TFeedbackFrm::MaxReplySize + (qint64(16) << 20);
    server.stallAtCap = true;
    server.on(kPath.toUtf8(), {"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n", false, "Thank you.\r\n"});
    SendNow();
    const QStringList echo = EchoAfterRequestLines();
    // The reason phrase names the 64 MB bound.
    EXPECT_EQ(echo.mid(echo.size() - 4), (QStringList{"RequestDone Error = 11", "POST Failed !", "StatusCode   = 404",
                                                      "ReasonPhrase = Document larger than 64 MB"}));
    EXPECT_EQ(form->Status->text(), "Failed.");
    EXPECT_TRUE(form->Doc->toPlainText().isEmpty());
    EXPECT_EQ(dir.read("server.pl"), "an older reply\r\n");
    EXPECT_LT(server.streamed(), server.endlessCap); // the client hung up at the bound
    // Capacity 0 shows the reply buffer was released, not just emptied.
    EXPECT_EQ(form->ReplyBody.data().capacity(), 0);
}

TEST_F(Send, ATwentyMegabyteReplyIsShownAndTheMemoryOfItsSendGivenBack)
{
    QByteArray line;
    // 23 copies of the 45-character sentence make 1,035 characters, so each line is 1,037 bytes
    // with its CRLF.
    while (line.size() < 1000)
        line += "Thank you for the report, it has been filed. ";
    line += "\r\n";
    QByteArray body;
    body.reserve(20'100'000);
    // 19,287 such lines give 20,000,619 bytes, within the reservation, so the body never
    // reallocates.
    while (body.size() < 20'000'000)
        body += line;
    server.answer(RecordingServer::reply("HTTP/1.0 200 OK", body));
    const qint64 before = ResidentBytes();
    SendNow();
    const qint64 kept = ResidentBytes() - before;
    EXPECT_EQ(form->Status->text(), "Finished.");
    EXPECT_EQ(dir.read("server.pl"), body);
    // Doc drops only the last line break, so n CRLF-ended lines show as n blocks.
    EXPECT_EQ(form->Doc->document()->blockCount(), body.count('\n'));
    // The reply buffer is released once Doc holds the text.
    EXPECT_EQ(form->ReplyBody.data().capacity(), 0);
    // What stays is what Doc shows: the text in UTF-16, in its document and in its copy.
    if (!kSanitized) {
        // For the 20,000,619-byte body, the bound is 80,002,476 bytes plus 24 MiB, that is
        // 105,168,300 bytes.
        EXPECT_LT(kept, 4 * body.size() + (qint64(24) << 20)) << (kept >> 20) << " MB kept";
    }
}

TEST_F(Send, AOneLineReplyOfMegabytesIsShownWholeInDisplayBlocks)
{
    // Laid out as one paragraph, a line of megabytes froze the wizard for minutes.
    auto* doc = qobject_cast<platform::TCodeMemo*>(form->Doc);
    ASSERT_NE(doc, nullptr);
    QByteArray line;
    line.reserve(3'000'000);
    // Each round adds 20 ASCII bytes and a two-byte ä, 22 bytes in all, so 136,364 rounds make
    // 3,000,008 bytes.
    while (line.size() < 3'000'000)
        line += "0123456789abcdefghij\xc3\xa4";
    const QByteArray body = line + "\r\nlast\r\n";
    server.answer(RecordingServer::reply("HTTP/1.0 200 OK", body));
    SendNow();
    EXPECT_EQ(form->Status->text(), "Finished.");
    EXPECT_EQ(dir.read("server.pl"), body);
    // The split into display blocks does not reach the text: Text() gives the line whole, followed
    // by "\nlast".
    EXPECT_TRUE(doc->Text() == QString::fromUtf8(line) + "\nlast");
    // More than 100 blocks shows that the long line was broken up for display.
    EXPECT_GT(doc->document()->blockCount(), 100);
    for (QTextBlock block = doc->document()->begin(); block.isValid(); block = block.next())
        ASSERT_LE(block.length(), platform::TCodeMemo::kLongLine) << "block " << block.blockNumber();
}

TEST_F(Send, AReplyFileThatCannotBeWrittenIsReportedAndTheOldOneStays)
{
    // Two ways the reply file cannot be written: a read-only file, and a folder with the same
    // name.
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder in the way" : "a read-only file");
        if (folder) {
            QFile::remove(dir.file("server.pl"));
            // A folder named server.pl with a child in it; the child must still be there
            // afterwards.
            QDir().mkpath(dir.file("server.pl/kept"));
        } else {
            dir.write("server.pl", "an older reply\r\n");
            dir.makeReadOnly("server.pl");
        }
        // A new form for each case, since the previous one has already finished its request.
        NewForm();
        server.answer(RecordingServer::reply("HTTP/1.0 200 OK", "Thank you.\r\n"));
        SendNow();
        const QStringList echo = EchoAfterRequestLines();
        ASSERT_GE(echo.size(), 4);
        EXPECT_EQ(echo.mid(0, 2), (QStringList{"text/plain => server.pl", "Document = server.pl"}));
        // The file error sits between the document lines and RequestDone.
        EXPECT_TRUE(echo[2].startsWith("Cannot create file \"server.pl\".")) << echo[2].toStdString();
        // The exchange itself succeeded and only saving failed, yet the status reads "Failed."
        EXPECT_EQ(echo[3], "RequestDone Error = 0");
        EXPECT_EQ(form->Status->text(), "Failed.");
        if (folder) {
            EXPECT_TRUE(QFileInfo(dir.file("server.pl/kept")).isDir());
        } else {
            EXPECT_EQ(dir.read("server.pl"), "an older reply\r\n");
        }
        EXPECT_TRUE(form->RequestFinished);
        EXPECT_TRUE(form->CloseBtn->isVisible());
    }
}
