// The main window: the Help commands (help notice, about box, feedback wizard, updater).
#include "Unit1.h"

#include "About.h"
#include "Feedback.h"

#include "Application.h"
#include "Dialogs.h"
#include "Shell.h"

#include <QAction>

namespace {
// A path as one argument by the command-line rules the shell splits with: a path with blanks,
// quotes or trailing backslashes still arrives whole.
QString QuotedArgument(const QString& path)
{
    QString out = QStringLiteral("\"");
    int slashes = 0;
    for (const QChar c : path) {
        if (c == u'\\') {
            ++slashes;
            continue;
        }
        if (c == u'"')
            out += QString(slashes * 2 + 1, u'\\');
        else
            out += QString(slashes, u'\\');
        slashes = 0;
        out += c;
    }
    out += QString(slashes * 2, u'\\');
    out += u'"';
    return out;
}
} // namespace

void TMainFrm::ConnectHelpHandlers()
{
    platform::ConnectClick(TBItem3, this, &TMainFrm::TBItem3Click);
    platform::ConnectClick(TBItem16, this, &TMainFrm::TBItem16Click);
    Label12->OnClick = [this] { Label12Click(); };
    Image6->OnClick = [this] { Label12Click(); };
    platform::ConnectClick(ChkUpdate, this, &TMainFrm::ChkUpdateClick);
    platform::ConnectClick(TBItem8, this, &TMainFrm::TBItem8Click);
    platform::ConnectClick(TBItem13, this, &TMainFrm::TBItem13Click);
}

void TMainFrm::ShowHelpNotice()
{
    platform::MessageDlg(this,
                         QStringLiteral("At this time, Snippary is very young, and help has not been implemented.\n"
                                        "If you are interested in developing documentation, please contact\n"
                                        "Fenmore Development at docs@fenmore.example"),
                         QStringLiteral("Help"), platform::MsgIcon::Information, platform::mbOK);
}

void TMainFrm::TBItem3Click()
{
    ShowHelpNotice();
}

void TMainFrm::TBItem16Click()
{
    ShowHelpNotice();
}

void TMainFrm::Label12Click()
{
    ShowHelpNotice();
}

void TMainFrm::ChkUpdateClick()
{
    const QString parameters = QString::number(1) + QStringLiteral(" ")
                               + QuotedArgument(platform::TApplication::instance()->ExeName());
    // The updater asks the user to close this program itself; nothing here waits or checks.
    platform::ShellExecute(this, QStringLiteral("update.exe"), parameters);
}

void TMainFrm::TBItem8Click()
{
    FeedbackFrm = new TFeedbackFrm(this);
    FeedbackFrm->RequestFinished = false;
    platform::ShowModal(FeedbackFrm);
}

void TMainFrm::TBItem13Click()
{
    AboutDlg = new TAboutDlg(this);
    platform::ShowModal(AboutDlg);
}
