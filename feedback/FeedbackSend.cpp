// The feedback wizard's post: the body, the echo of the exchange and the server's reply.
#include "Feedback.h"

#include "Exceptions.h"
#include "RawText.h"
#include "TextFile.h"

#include <malloc.h>

namespace {
const QByteArray kProxyAuthorization = "Proxy-Authorization: Basic ";

// The reply lives on in its file and in Doc: its buffer goes, and with it the pages a reply of
// megabytes left with the allocator, which would otherwise stay with the program until it ends.
struct ReleaseReply {
    TFeedbackFrm* form;
    ~ReleaseReply()
    {
        form->ReplyBody.close();
        form->ReplyBody.setData(QByteArray());
        malloc_trim(0);
    }
};
} // namespace

void SendReport(TFeedbackFrm* form)
{
    platform::THttpCli* cli = form->HttpCli1;
    form->DisplayMemo->clear();
    form->Doc->clear();

    // Unencoded, although the content type says otherwise: the feedback server reads it so.
    QString report = platform::RawText(form->SendData);
    report.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QByteArray body = QByteArrayLiteral("data=") + report.toUtf8() + QByteArrayLiteral("&name=")
                      + form->Name->text().toUtf8();
    QBuffer stream(&body);
    stream.open(QIODevice::ReadOnly);
    cli->SendStream = &stream;

    if (form->CheckBox2->isChecked()) {
        cli->Proxy = form->ProxyAddress->text();
        cli->ProxyPort = form->ProxyPort->text();
        cli->ProxyUsername = form->ProxyUsername->text();
        cli->ProxyPassword = form->ProxyPassword->text();
    }
    cli->RcvdStream = nullptr;
    form->ReplyReceived = false;
    form->ReplyFileFailed = false;
    form->ReplyBody.close();
    form->ReplyBody.setData(QByteArray());

    const ReleaseReply release{form};
    bool posted = false;
    try {
        cli->Post();
        posted = true;
    } catch (...) {
    }
    cli->SendStream = nullptr;
    // A body that did not end well is no reply.
    if (cli->RcvdStream == &form->ReplyBody)
        cli->RcvdStream = nullptr;
    form->ReplyBody.close();

    if (!posted) {
        form->ReplyReceived = false;
        form->DisplayMemo->appendPlainText(QStringLiteral("POST Failed !"));
        form->DisplayMemo->appendPlainText(QStringLiteral("StatusCode   = ") + QString::number(cli->StatusCode()));
        form->DisplayMemo->appendPlainText(QStringLiteral("ReasonPhrase = ") + cli->ReasonPhrase());
        return;
    }
    form->DisplayMemo->appendPlainText(QStringLiteral("StatusCode = ") + QString::number(cli->StatusCode()));
    for (const QString& line : cli->RcvdHeader())
        form->DisplayMemo->appendPlainText(QStringLiteral("hdr>") + line);

    // Only this send's reply is shown; a reply without a body leaves Doc empty.
    if (form->ReplyReceived)
        form->Doc->SetText(
            platform::splitLines(platform::decodeText(form->ReplyBody.data())).lines.join(QLatin1Char('\n')));
    // The reply came, but the file that should hold it is missing or old: the log says why.
    form->Status->setText(form->ReplyFileFailed ? QStringLiteral("Failed.") : QStringLiteral("Finished."));
    form->RequestFinished = true;
}

void TFeedbackFrm::HttpCli1Command(QObject* /*Sender*/, QByteArray& Line)
{
    // The credentials go out, but are never shown.
    const QByteArray shown = Line.startsWith(kProxyAuthorization) ? kProxyAuthorization + "********" : Line;
    DisplayMemo->appendPlainText(QStringLiteral("cmd > ") + QString::fromUtf8(shown));
}

void TFeedbackFrm::HttpCli1DocBegin(QObject* /*Sender*/)
{
    DisplayMemo->appendPlainText(HttpCli1->ContentType() + QStringLiteral(" => ") + HttpCli1->DocName());
    DisplayMemo->appendPlainText(QStringLiteral("Document = ") + HttpCli1->DocName());
    // The reply file is replaced only once the body is whole, so a cut reply leaves the old one.
    ReplyBody.close();
    ReplyBody.setData(QByteArray());
    ReplyBody.open(QIODevice::WriteOnly);
    HttpCli1->RcvdStream = &ReplyBody;
}

void TFeedbackFrm::HttpCli1DocEnd(QObject* /*Sender*/)
{
    if (HttpCli1->RcvdStream) {
        HttpCli1->RcvdStream = nullptr;
        ReplyBody.close();
        ReplyReceived = true;
        try {
            platform::writeFileAtomically(HttpCli1->DocName(), ReplyBody.data());
        } catch (const platform::Exception& e) {
            DisplayMemo->appendPlainText(e.message());
            ReplyFileFailed = true;
        }
    }
    RequestFinished = true;
    Status->setText(QStringLiteral("Finished."));
}

void TFeedbackFrm::HttpCli1RequestDone(QObject* /*Sender*/, platform::THttpRequest /*RqType*/, quint16 ErrCode)
{
    DisplayMemo->appendPlainText(QStringLiteral("RequestDone Error = ") + QString::number(ErrCode));
    RequestFinished = true;
    Status->setText(QStringLiteral("Failed."));
}
