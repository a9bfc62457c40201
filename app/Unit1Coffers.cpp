// The main window: creating, switching and removing coffers.
#include "Unit1.h"

#include "Newcoffer.h"
#include "Removec.h"

#include "Application.h"
#include "Dialogs.h"
#include "Files.h"

#include <QAction>

void TMainFrm::ConnectCofferHandlers()
{
    // The menu command, SpeedButton1, Label8 and Image2 all lead to NewCofferClick; the remove
    // command and SpeedButton2 both lead to RemCofferClick.
    platform::ConnectClick(NewCoffer, this, &TMainFrm::NewCofferClick);
    platform::ConnectClick(RemCoffer, this, &TMainFrm::RemCofferClick);
    connect(SpeedButton1, &QToolButton::clicked, this, platform::Guarded(this, &TMainFrm::SpeedButton1Click));
    connect(SpeedButton2, &QToolButton::clicked, this, platform::Guarded(this, &TMainFrm::SpeedButton2Click));
    Label8->OnClick = [this] { Label8Click(); };
    Image2->OnClick = [this] { Label8Click(); };
    // activated is the user's pick only: a selection set from code raises nothing.
    connect(ChangeCoffer, &QComboBox::activated, this, platform::Guarded(this, &TMainFrm::ChangeCofferChange));
    connect(WelcomeCoffer, &QComboBox::activated, this, platform::Guarded(this, &TMainFrm::WelcomeCofferChange));
}

void TMainFrm::NewCofferClick()
{
    NewCofferDlg = new TNewCofferDlg(this);
    platform::ShowModal(NewCofferDlg);
}

void TMainFrm::SpeedButton1Click()
{
    NewCofferClick();
}

void TMainFrm::Label8Click()
{
    NewCofferClick();
}

void TMainFrm::RemCofferClick()
{
    // Each call makes a new dialog, and its list Cfr starts as a copy of the current coffer names.
    RemoveCofferDlg = new TRemoveCofferDlg(this);
    RemoveCofferDlg->Cfr->addItems(CofferNames());
    platform::ShowModal(RemoveCofferDlg);
}

void TMainFrm::SpeedButton2Click()
{
    RemCofferClick();
}

void TMainFrm::ChangeCofferChange()
{
    // When the coffer's index file is missing, the coffer is dropped from both selectors instead
    // of being loaded.
    if (platform::fileExists(CofferIndexPath())) {
        LoadCofferData(CofferIndexPath());
    } else {
        platform::MessageDlg(
            this, QStringLiteral("Coffer cannot be loaded. It will be removed from the program's reference."),
            QStringLiteral("Coffer Not Found"), platform::MsgIcon::Warning, platform::mbOK);
        const int picked = ChangeCoffer->currentIndex();
        // The same position is removed from both boxes because they list the coffers in the same
        // order.
        ChangeCoffer->removeItem(picked);
        WelcomeCoffer->removeItem(picked);
        // Qt moves the selection to a neighbour of a removed entry; no coffer is active now.
        ChangeCoffer->setCurrentIndex(-1);
    }
    // Keeps WelcomeCoffer at the same position; this is -1 after a removal.
    WelcomeCoffer->setCurrentIndex(ChangeCoffer->currentIndex());
}

void TMainFrm::WelcomeCofferChange()
{
    // Setting the index from code raises no activated signal, so the change handler is called
    // directly.
    ChangeCoffer->setCurrentIndex(WelcomeCoffer->currentIndex());
    ChangeCofferChange();
}
