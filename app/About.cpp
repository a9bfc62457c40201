/*
 * Builds the program's about box. It is fixed-size, centred on the primary screen, and has a title
 * bar but no system menu or close box. Its labels are filled from the running program's version
 * information. Clicks on the picture are swallowed. A click on the surrounding panel opens the
 * splash window modally, and the button accepts the dialog.
 */
#include "About.h"

#include "Showsplash.h"

#include "Dialogs.h"
#include "VersionInfo.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

TAboutDlg* AboutDlg = nullptr;

namespace {
// The icon sits inside the clickable panel but is not part of its click.
class SwallowClicks : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true for press, release and double-click consumes those events at the image, so
    // they stop there instead of acting as a panel click; every other event goes through the base
    // filter.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: return true;
        default: return QObject::eventFilter(watched, event);
        }
    }
};
} // namespace

TAboutDlg::TAboutDlg(QWidget* owner) : QDialog(owner)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Locks the size that setupUi produced, so the dialog cannot be resized.
    setFixedSize(size());
    // Centres on the screen's full geometry, not its work area; with no primary screen the dialog
    // keeps its position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    const platform::VersionInfo& info = platform::ThisProgramVersion();
    Label1->setText(info.ProductName);
    Label2->setText(info.VersionText());
    Label3->setText(info.LegalCopyright);

    // The filter is parented to the image, so it is deleted together with it.
    Image1->installEventFilter(new SwallowClicks(Image1));
    Panel1->OnClick = [this] { Panel1Click(); };
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutDlg::Panel1Click()
{
    // ShowMySplash is a global that can still be null, so nothing opens in that case.
    if (ShowMySplash)
        platform::ShowModal(ShowMySplash);
}
