/*
 * Removes coffers picked from the Cfr list. A removal needs a selection and a Yes to the
 * confirmation. With RadioButton2 checked, the coffer is also deleted from the system. The
 * remaining names then replace the main window's selectors with no coffer active, and the item
 * view is emptied. The dialog closes once the list is empty.
 */
#include "Removec.h"

#include "Coffers.h"
#include "DialogPlace.h"
#include "MainOperations.h"

#include "Application.h"
#include "Dialogs.h"

#include <QGuiApplication>

// Main-window operations used: SetCoffers, ShowNoItem.

TRemoveCofferDlg* RemoveCofferDlg = nullptr;

TRemoveCofferDlg::TRemoveCofferDlg(QWidget* owner) : QDialog(owner)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(sizeHint());
    CentreOnDesktop(this, QGuiApplication::primaryScreen());

    connect(Button1, &QPushButton::clicked, this, platform::Guarded(this, &TRemoveCofferDlg::Button1Click));
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TRemoveCofferDlg::Button1Click()
{
    const QList<QListWidgetItem*> selected = Cfr->selectedItems();
    // Without a selection nothing changes beyond the warning.
    if (selected.isEmpty()) {
        platform::MessageDlg(this, QStringLiteral("Please select a coffer to remove."), QStringLiteral("Select Coffer"),
                             platform::MsgIcon::Warning, platform::mbOK);
        return;
    }
    // Any answer other than Yes leaves the list and the files untouched.
    if (platform::MessageDlg(this, QStringLiteral("Are you sure you want to delete this coffer?\n"),
                             QStringLiteral("Really Delete?"), platform::MsgIcon::Question,
                             platform::mbYes | platform::mbNo)
        != platform::mbYes)
        return;

    QListWidgetItem* entry = selected.first();
    // The name is read before the entry is deleted, because the item is gone afterwards.
    if (RadioButton2->isChecked())
        DeleteCofferFromSystem(entry->text());
    delete entry;
    Cfr->clearSelection();

    // The entries left, in list order, become both selectors' contents.
    QStringList entries;
    for (int i = 0; i < Cfr->count(); ++i)
        entries << Cfr->item(i)->text();
    // After a removal no coffer is active.
    MainOperations()->SetCoffers(entries, -1);
    // After SetCoffers with -1 no coffer is active, so the list and editor pane show no item.
    MainOperations()->ShowNoItem();

    // Removing the last coffer closes the dialog as rejected.
    if (Cfr->count() == 0)
        done(QDialog::Rejected);
}
