#pragma once
// TFeedbackFrm, the feedback wizard: four pages (introduction and proxy, questionnaire, the
// report to confirm, the send), the answers remembered in [Form] and [Proxy] of the settings file.
#include "ui_Feedback.h"

#include "HttpCli.h"

#include <QBuffer>
#include <QDialog>

namespace platform {
class TApplicationEvents;
}

class TFeedbackFrm : public QDialog, public Ui::TFeedbackFrm {
    Q_OBJECT
public:
    explicit TFeedbackFrm(QWidget* owner = nullptr);
    ~TFeedbackFrm() override;

    // The feedback server; built in here only.
    static const QString FeedbackHost;
    // The longest reply body kept, far above any real reply; a longer one fails the send.
    static constexpr qint64 MaxReplySize = qint64(64) << 20;

    // The HTTP request of this form has come to an end; read by NextClick.
    bool RequestFinished = false;

    void NextClick();
    void BackClick();
    void CancelClick();
    // Writes the remembered answers and closes; a failed write is shown and the form closes anyway.
    void CloseBtnClick();
    void CheckBox2Click();
    void ApplicationEvents1Idle();

    void HttpCli1Command(QObject* Sender, QByteArray& Line);
    void HttpCli1DocBegin(QObject* Sender);
    void HttpCli1DocEnd(QObject* Sender);
    void HttpCli1RequestDone(QObject* Sender, platform::THttpRequest RqType, quint16 ErrCode);

    platform::TApplicationEvents* ApplicationEvents1 = nullptr;
    platform::THttpCli* HttpCli1 = nullptr;

    // The reply body of the running send, kept until it is whole; whether this send got one.
    QBuffer ReplyBody;
    bool ReplyReceived = false;
    // The reply file of this send could not be written.
    bool ReplyFileFailed = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool m_leaving = false;
    void leave();
    void WriteAnswers();
};

// Fills SendData and ViewData with the report from the questionnaire and the system's state.
void BuildReport(TFeedbackFrm* form);
// Posts the report and shows the exchange on the Sending page; returns when it has ended.
void SendReport(TFeedbackFrm* form);
// The main program's settings file, which holds the remembered answers.
QString FeedbackSettingsFileName();

extern TFeedbackFrm* FeedbackFrm;
