#pragma once
// TRemoveCofferDlg, the remove-coffer dialog: drops a coffer from the selectors, and on request
// deletes its index file and item files. It stays open for further removals until the list is empty.
#include "ui_Removec.h"

#include <QDialog>

class TRemoveCofferDlg : public QDialog, public Ui::TRemoveCofferDlg {
    Q_OBJECT
public:
    explicit TRemoveCofferDlg(QWidget* owner = nullptr);

    // Removes the coffer selected in Cfr.
    void Button1Click();
};

extern TRemoveCofferDlg* RemoveCofferDlg;
