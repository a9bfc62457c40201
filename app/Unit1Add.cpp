// The main window: adding items; the language manager command.
#include "Unit1.h"

#include "Add.h"
#include "ItemFiles.h"
#include "Languages.h"

#include "Application.h"
#include "Controls.h"
#include "Dialogs.h"
#include "Files.h"
#include "SystemTreeView.h"

#include <QAction>
#include <QToolButton>

namespace {

void warn(TMainFrm* frm, const QString& text, const QString& caption)
{
    platform::MessageDlg(frm, text, caption, platform::MsgIcon::Warning, platform::mbOK);
}

// The coffer checks of every add: a coffer must exist and one must be active.
bool CofferReady(TMainFrm* frm)
{
    if (frm->ChangeCoffer->count() == 0) {
        warn(frm, QStringLiteral("You must create a coffer before adding code items."),
             QStringLiteral("Create Coffer"));
        return false;
    }
    if (frm->ChangeCoffer->currentText().isEmpty()) {
        warn(frm, QStringLiteral("Please select a coffer before adding code items."), QStringLiteral("Select Coffer"));
        return false;
    }
    return true;
}

// The add from a file: the file rules, then the coffer checks, then the dialog with its text.
void AddFromPath(TMainFrm* frm, const QString& path)
{
    if (!IsAddableFile(path))
        return;
    // A pipe or device would make every read below wait on it, perhaps for ever.
    if (!platform::isRegularFile(path)) {
        warn(frm,
             platform::readableName(platform::extractFileName(path))
                 + QStringLiteral(" is not a regular file and cannot be processed by Snippary."),
             QStringLiteral("Cannot Process"));
        return;
    }
    if (IsBinaryFile(path)) {
        warn(frm, QStringLiteral("Binary files cannot be processed by Snippary."), QStringLiteral("Cannot Process"));
        return;
    }
    if (!CofferReady(frm))
        return;
    AddDlg = new TAddDlg(frm);
    AddDlg->AddCode->SetText(LoadCodeText(path));
    // The item's own file gets a name that an index line can hold.
    AddDlg->FileName->setText(platform::readableName(platform::extractFileName(path)));
    platform::ShowModal(AddDlg);
}

} // namespace

void TMainFrm::NewBtnClick()
{
    if (!CofferReady(this))
        return;
    AddDlg = new TAddDlg(this);
    platform::ShowModal(AddDlg);
}

void TMainFrm::TBItem2Click()
{
    NewBtnClick();
}

void TMainFrm::Label10Click()
{
    NewBtnClick();
}

void TMainFrm::AddFromFileClick()
{
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::Open;
    request.title = QStringLiteral("Add Item From File");
    request.filter = QStringLiteral("All Files (*.*)|*.*");
    const std::optional<QString> chosen = platform::ExecFileDialog(this, request);
    if (!chosen)
        return;
    FileBrowser->SetSelection(*chosen);
    // The chosen path itself: the browser may not yet know a file it has not listed.
    AddFromPath(this, *chosen);
}

void TMainFrm::FileBrowserDblClick()
{
    AddFromPath(this, FileBrowser->Selection());
}

void TMainFrm::TBItem4Click()
{
    LangManager = new TLangManager(this);
    platform::ShowModal(LangManager);
}

void TMainFrm::ConnectAddHandlers()
{
    platform::ConnectClick(NewBtn, this, &TMainFrm::NewBtnClick);
    platform::ConnectClick(NewItem1, this, &TMainFrm::NewBtnClick);
    connect(SpeedButton3, &QToolButton::clicked, this, platform::Guarded(this, &TMainFrm::NewBtnClick));
    platform::ConnectClick(TBItem2, this, &TMainFrm::TBItem2Click);
    Label10->OnClick = std::bind_front(&TMainFrm::Label10Click, this);
    Image4->OnClick = std::bind_front(&TMainFrm::Label10Click, this);
    platform::ConnectClick(AddFromFile, this, &TMainFrm::AddFromFileClick);
    platform::ConnectClick(TBItem6, this, &TMainFrm::AddFromFileClick);
    connect(FileBrowser, &QAbstractItemView::doubleClicked, this,
            platform::Guarded(this, &TMainFrm::FileBrowserDblClick));
    platform::ConnectClick(TBItem4, this, &TMainFrm::TBItem4Click);
}
