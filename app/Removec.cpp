#include "Removec.h"

#include "Newcoffer.h"
#include "Unit1.h"

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

TRemoveCofferDlg* RemoveCofferDlg = nullptr;

void DeleteCofferFromSystem(const QString& name)
{
    if (!IsContainedCofferName(name))
        return;
    platform::deleteFile(name + QStringLiteral(".cdb"));

    const QString folder = QStringLiteral("coffers/") + name;
    const QFileInfo info(folder);
    // A linked folder leads out of the coffers tree: its files belong to someone else.
    if (info.isSymLink() || !info.isDir())
        return;
    for (const QString& file : platform::listFiles(folder))
        platform::deleteFile(folder + QLatin1Char('/') + file);
    platform::removeDir(folder);
}

TRemoveCofferDlg::TRemoveCofferDlg(QWidget* owner) : QDialog(owner)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(sizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(Button1, &QPushButton::clicked, this, &TRemoveCofferDlg::Button1Clicked);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TRemoveCofferDlg::Button1Clicked()
{
    try {
        Button1Click();
    } catch (const std::exception& e) {
        if (auto* app = platform::TApplication::instance())
            app->ShowException(e);
    }
}

void TRemoveCofferDlg::Button1Click()
{
    const QList<QListWidgetItem*> selected = Cfr->selectedItems();
    if (selected.isEmpty()) {
        platform::MessageDlg(this, QStringLiteral("Please select a coffer to remove."),
                             QStringLiteral("Select Coffer"), platform::MsgIcon::Warning, platform::mbOK);
        return;
    }
    if (platform::MessageDlg(this, QStringLiteral("Are you sure you want to delete this coffer?\n"),
                             QStringLiteral("Really Delete?"), platform::MsgIcon::Question,
                             platform::mbYes | platform::mbNo)
        != platform::mbYes)
        return;

    QListWidgetItem* entry = selected.first();
    if (RadioButton2->isChecked())
        DeleteCofferFromSystem(entry->text());
    delete entry;
    Cfr->clearSelection();

    QStringList entries;
    for (int i = 0; i < Cfr->count(); ++i)
        entries << Cfr->item(i)->text();
    // Qt selects the first entry of a refilled selector; after a removal no coffer is active.
    MainFrm->ChangeCoffer->clear();
    MainFrm->ChangeCoffer->addItems(entries);
    MainFrm->ChangeCoffer->setCurrentIndex(-1);
    MainFrm->WelcomeCoffer->clear();
    MainFrm->WelcomeCoffer->addItems(entries);
    MainFrm->WelcomeCoffer->setCurrentIndex(-1);

    MainFrm->ListView1->clear();
    MainFrm->TitleLabel->setText(QStringLiteral(" Snippary"));
    MainFrm->AuthorLabel->clear();
    MainFrm->Dated->clear();
    MainFrm->FileLabel->clear();
    MainFrm->CodeLang->clear();
    MainFrm->CodeLang->clearEditText();
    MainFrm->SourceFile->clear();

    if (Cfr->count() == 0)
        done(QDialog::Rejected);
}
