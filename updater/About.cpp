/*
 * Fills the updater's about box from this program's version info and fixes its size and place;
 * Button1 accepts it, and clicking Label3 opens HomePage through the shell.
 */
#include "About.h"

#include "Shell.h"
#include "VersionInfo.h"

namespace updater {

TAboutDlg* AboutDlg = nullptr;

const char* const TAboutDlg::HomePage = "http://www.fenmore.example/";

TAboutDlg::TAboutDlg(QWidget* Owner) : QDialog(Owner)
{
    setupUi(this);
    // A title bar with no close, minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(242, 97);
    const platform::VersionInfo& info = platform::ThisProgramVersion();
    Version->setText(info.VersionText());
    Copyright->setText(info.LegalCopyright);
    move(10, 10);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    Label3->OnClick = [this] { Label3Click(); };
}

TAboutDlg::~TAboutDlg() = default;

void TAboutDlg::Label3Click()
{
    platform::ShellExecute(this, QString::fromLatin1(HomePage));
}

} // namespace updater
