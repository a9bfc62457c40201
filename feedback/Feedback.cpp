/*
 * A four-page feedback dialog that fills its fields from [Form] and [Proxy] of the program's
 * settings file, walks the user to a built report, posts it and writes the answers back on Close.
 * NextClick drives the pages: reaching the third page builds the report through BuildReport, and
 * reaching the fourth sends it through SendReport and turns Next into Close. The HTTP handlers set
 * RequestFinished, and once it is set NextClick swaps Next for CloseBtn. Every way out goes
 * through leave(), which raises m_leaving so reject and closeEvent let the dialog go. Otherwise
 * Escape is ignored and the window's close is routed to Close or Cancel.
 */
#include "Feedback.h"

#include "Report.h"

#include "Application.h"
#include "Files.h"
#include "IniFile.h"
#include "RawText.h"
#include "SystemInfo.h"
#include "TextFile.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <limits>

// Cleared by the destructor only when it still points at the form being destroyed.
TFeedbackFrm* FeedbackFrm = nullptr;

const QString TFeedbackFrm::FeedbackHost = QStringLiteral("www.fenmore.example");

namespace {
const QString kForm = QStringLiteral("Form");
const QString kProxy = QStringLiteral("Proxy");

void SetComboIndex(QComboBox* box, int index)
{
    // A stored index outside the list, such as 5 in a three-item box or a negative one, becomes
    // -1, leaving the box with no selection.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}
} // namespace

QString FeedbackSettingsFileName()
{
    return platform::changeFileExt(platform::TApplication::instance()->ExeName(), QStringLiteral(".ini"));
}

TFeedbackFrm::TFeedbackFrm(QWidget* owner) : QDialog(owner)
{
    setupUi(this);
    // CustomizeWindowHint with only WindowTitleHint asks for a title bar without the default
    // window buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(483, 363);
    // When no primary screen exists, the dialog keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    QFont big(QStringLiteral("Tahoma"));
    big.setPixelSize(20);
    Label1->setFont(big);

    ApplicationEvents1 = new platform::TApplicationEvents(this);
    // The idle handler keeps Back's enabled state current for whichever page is shown.
    ApplicationEvents1->OnIdle = [this] { ApplicationEvents1Idle(); };

    HttpCli1 = new platform::THttpCli(this);
    HttpCli1->setObjectName(QStringLiteral("HttpCli1"));
    HttpCli1->URL = QStringLiteral("http://") + FeedbackHost + QStringLiteral("/software/snippary/feedback/server.pl");
    HttpCli1->Agent = QStringLiteral("Fenmore Snippary Feedback Agent");
    HttpCli1->Accept = QStringLiteral("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
    HttpCli1->ContentTypePost = QStringLiteral("application/x-www-form-urlencoded");
    HttpCli1->ProxyPort = QStringLiteral("80");
    // A reply body longer than this fails the send.
    HttpCli1->MaxDocSize = MaxReplySize;
    HttpCli1->OnCommand = [this](QObject* s, QByteArray& line) { HttpCli1Command(s, line); };
    HttpCli1->OnDocBegin = [this](QObject* s) { HttpCli1DocBegin(s); };
    HttpCli1->OnDocEnd = [this](QObject* s) { HttpCli1DocEnd(s); };
    HttpCli1->OnRequestDone = [this](QObject* s, platform::THttpRequest t, quint16 e) { HttpCli1RequestDone(s, t, e); };

    connect(Next, &QPushButton::clicked, this, platform::Guarded(this, &TFeedbackFrm::NextClick));
    connect(Back, &QPushButton::clicked, this, platform::Guarded(this, &TFeedbackFrm::BackClick));
    connect(Cancel, &QPushButton::clicked, this, platform::Guarded(this, &TFeedbackFrm::CancelClick));
    connect(CloseBtn, &QPushButton::clicked, this, platform::Guarded(this, &TFeedbackFrm::CloseBtnClick));
    connect(CheckBox2, &QCheckBox::clicked, this, platform::Guarded(this, &TFeedbackFrm::CheckBox2Click));

    // Qt's edits stop at 32767 characters by default; these take any text.
    for (QLineEdit* edit : {Name, Age, Email, ProxyAddress, ProxyPort, ProxyUsername, ProxyPassword})
        edit->setMaxLength(std::numeric_limits<int>::max());

    RequestFinished = false;
    Pages->setCurrentIndex(0);
    Next->setFocus();

    // Missing keys give empty text, index 0 and an unchecked proxy box. The proxy password is
    // neither read here nor written in WriteAnswers.
    const platform::TIniFile ini(FeedbackSettingsFileName());
    Name->setText(ini.ReadString(kForm, QStringLiteral("Name"), QString()));
    Age->setText(ini.ReadString(kForm, QStringLiteral("Age"), QString()));
    Email->setText(ini.ReadString(kForm, QStringLiteral("Email"), QString()));
    SetComboIndex(Usage, ini.ReadInteger(kForm, QStringLiteral("Usage"), 0));
    SetComboIndex(Satisfaction, ini.ReadInteger(kForm, QStringLiteral("Satisfaction"), 0));
    SetComboIndex(Download, ini.ReadInteger(kForm, QStringLiteral("Download"), 0));
    ProxyAddress->setText(ini.ReadString(kProxy, QStringLiteral("Address"), QString()));
    ProxyPort->setText(ini.ReadString(kProxy, QStringLiteral("Port"), QString()));
    ProxyUsername->setText(ini.ReadString(kProxy, QStringLiteral("Username"), QString()));
    CheckBox2->setChecked(ini.ReadBool(kProxy, QStringLiteral("Enabled"), false));
    // setChecked emits no clicked signal, so this call is what makes the proxy controls' enabled
    // state match the loaded value.
    CheckBox2Click();
}

TFeedbackFrm::~TFeedbackFrm()
{
    if (FeedbackFrm == this)
        FeedbackFrm = nullptr;
}

void TFeedbackFrm::NextClick()
{
    // Pages stop at the last one, and the switch acts on the page shown after the move.
    const int next = Pages->currentIndex() + 1;
    if (next < Pages->count())
        Pages->setCurrentIndex(next);
    switch (Pages->currentIndex()) {
    case 1: Name->setFocus(); break;
    case 2:
        // Built each time the page is entered, so answers changed after going Back reach the
        // report.
        BuildReport(this);
        Next->setText(QStringLiteral("Send"));
        break;
    case 3:
        // Next and Back stay off while SendReport runs, because it returns only once the exchange
        // has ended.
        Next->setEnabled(false);
        Back->setEnabled(false);
        SendReport(this);
        Next->setText(QStringLiteral("Close"));
        Next->setEnabled(true);
        Cancel->setEnabled(false);
        break;
    default: break;
    }
    // Set by the HTTP handlers, after which only the Close button leads out.
    if (RequestFinished) {
        CloseBtn->show();
        Next->hide();
    }
}

void TFeedbackFrm::BackClick()
{
    const int previous = Pages->currentIndex() - 1;
    if (previous >= 0)
        Pages->setCurrentIndex(previous);
}

void TFeedbackFrm::CancelClick()
{
    // Any running request is stopped before the dialog goes.
    HttpCli1->Abort();
    leave();
}

void TFeedbackFrm::CloseBtnClick()
{
    // After a send Cancel is off, so a settings file that cannot be written must not keep the
    // form open: the error is shown once and the answers are not remembered.
    platform::RunGuarded([this] { WriteAnswers(); });
    // Runs whether or not the write succeeded.
    leave();
}

void TFeedbackFrm::WriteAnswers()
{
    // One replace for the ten keys: a failed write leaves every old answer as it was.
    platform::TIniFile ini(FeedbackSettingsFileName(), platform::TIniFile::Deferred);
    ini.WriteString(kForm, QStringLiteral("Name"), Name->text());
    ini.WriteString(kForm, QStringLiteral("Age"), Age->text());
    ini.WriteString(kForm, QStringLiteral("Email"), Email->text());
    // Combos are stored by index. An empty selection stores -1, which SetComboIndex keeps as -1
    // when read back.
    ini.WriteInteger(kForm, QStringLiteral("Usage"), Usage->currentIndex());
    ini.WriteInteger(kForm, QStringLiteral("Satisfaction"), Satisfaction->currentIndex());
    ini.WriteInteger(kForm, QStringLiteral("Download"), Download->currentIndex());
    ini.WriteString(kProxy, QStringLiteral("Address"), ProxyAddress->text());
    ini.WriteString(kProxy, QStringLiteral("Port"), ProxyPort->text());
    ini.WriteString(kProxy, QStringLiteral("Username"), ProxyUsername->text());
    ini.WriteBool(kProxy, QStringLiteral("Enabled"), CheckBox2->isChecked());
    ini.UpdateFile();
}

void TFeedbackFrm::CheckBox2Click()
{
    const bool on = CheckBox2->isChecked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{a, b, c, d, e, ProxyPort, ProxyAddress, ProxyUsername, ProxyPassword})
        control->setEnabled(on);
}

void TFeedbackFrm::ApplicationEvents1Idle()
{
    const int page = Pages->currentIndex();
    // Back is off on the first page and on the sending page (index 3), so a sent report cannot be
    // stepped back into.
    Back->setEnabled(!(page <= 0 || page == 3));
}

void TFeedbackFrm::leave()
{
    // Raised only while done() runs, so a reject or close it sets off is let through; lowered
    // afterwards, so Escape and the window's close stay gated.
    m_leaving = true;
    done(QDialog::Rejected);
    m_leaving = false;
}

void TFeedbackFrm::reject()
{
    // No button is the cancel button: Escape does nothing. A close of the window is handled in
    // closeEvent.
    if (m_leaving)
        QDialog::reject();
}

void TFeedbackFrm::closeEvent(QCloseEvent* event)
{
    // A close while leaving, or of a form not shown, is accepted at once.
    if (m_leaving || !isVisible()) {
        event->accept();
        return;
    }
    // The window manager's close is the way out the page offers: Close once the request has
    // finished, else Cancel.
    event->ignore();
    platform::RunGuarded([this] {
        // CloseBtn is shown only after the request has finished.
        if (CloseBtn->isVisible())
            CloseBtnClick();
        else
            CancelClick();
    });
}

// ---------------------------------------------------------------------------------------------

void BuildReport(TFeedbackFrm* form)
{
    // Both memos are emptied first, so a rebuilt report never keeps text from an earlier one.
    form->SendData->clear();
    form->ViewData->clear();
    feedback::ReportAnswers answers;
    answers.Name = form->Name->text();
    answers.Age = form->Age->text();
    answers.Email = form->Email->text();
    answers.Issue = platform::RawText(form->Issue);
    answers.Steps = platform::RawText(form->Steps);
    answers.Usage = form->Usage->currentText();
    answers.Satisfaction = form->Satisfaction->currentText();
    answers.Download = form->Download->currentText();
    // The report also takes in the system's facts, the current time and the default locale.
    QString text = feedback::ReportText(answers, platform::QuerySystemFacts(form), QDateTime::currentDateTime(),
                                        QLocale());
    // The memos hold '\n'; SendReport puts the CR LF back.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    form->SendData->setPlainText(text);
    // The view shows the raw text of what will be sent, so the user confirms exactly those lines.
    form->ViewData->setPlainText(platform::RawText(form->SendData));
}
