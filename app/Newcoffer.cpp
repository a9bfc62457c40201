#include "Newcoffer.h"

#include "CofferData.h"
#include "Coffers.h"
#include "DialogPlace.h"
#include "Names.h"
#include "MainOperations.h"

#include "Application.h"
#include "Dialogs.h"
#include "Files.h"
#include "TextFile.h"

#include <QGuiApplication>

// Main-window operations used: CofferNames, AddCoffer.

TNewCofferDlg* NewCofferDlg = nullptr;

TNewCofferDlg::TNewCofferDlg(QWidget* owner) : QDialog(owner)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    TempCreate->hide();
    setFixedSize(sizeHint());
    CentreOnDesktop(this, QGuiApplication::primaryScreen());

    connect(NewCofferName, &QLineEdit::textChanged, this, platform::Guarded(this, &TNewCofferDlg::NewCofferNameChange));
    // "Add Coffer" closes the dialog whatever its handler did, after showing any error.
    connect(Button1, &QPushButton::clicked, this, [this] {
        platform::RunGuarded([this] { Button1Click(); });
        done(QDialog::Accepted);
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TNewCofferDlg::NewCofferNameChange()
{
    Button1->setEnabled(NewCofferName->text().size() >= 2);
}

void TNewCofferDlg::Button1Click()
{
    const QString name = NewCofferName->text();
    for (const QString& coffer : MainOperations()->CofferNames()) {
        if (SameName(coffer, name)) {
            platform::MessageDlg(this,
                                 QStringLiteral("The coffer ") + name
                                     + QStringLiteral(" already exists. Please choose another name."),
                                 QStringLiteral("Already Exists"), platform::MsgIcon::Warning, platform::mbOK);
            return;
        }
    }
    // The name becomes a file and a folder name, and removal deletes there: it must stay inside.
    // It is also part of every item path in the index, whose fields have no escapes.
    if (!IsContainedCofferName(name) || BreaksIndexLine(name)) {
        platform::MessageDlg(this,
                             QStringLiteral("The coffer name ") + name
                                 + QStringLiteral(" cannot be used. A coffer name may not contain \"\\\", \"/\", "
                                                  "\"~\", \"..\" or control characters. Please choose another name."),
                             QStringLiteral("Invalid Name"), platform::MsgIcon::Warning, platform::mbOK);
        return;
    }

    MainOperations()->AddCoffer(name);
    platform::saveStrings(CofferListFile(), MainOperations()->CofferNames());
    // An index file left from before (a coffer removed from the reference only) keeps its items.
    const QString index = CofferIndexFile(name);
    if (!platform::fileExists(index))
        TempCreate->Index().Save(index);
    // The folder may be there already; it is then reused.
    platform::createDir(StoredPathOnDisk(CofferFolder(name)));
}
