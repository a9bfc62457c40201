#pragma once
// TNewCofferDlg, the create-coffer dialog: a name of 2 to 35 characters, unique in the coffer
// list letter case aside, becomes a list entry, an index file and an item folder.
#include "ui_Newcoffer.h"

#include <QDialog>

class TNewCofferDlg : public QDialog, public Ui::TNewCofferDlg {
    Q_OBJECT
public:
    explicit TNewCofferDlg(QWidget* owner = nullptr);

    void NewCofferNameChange();
    // Creates the coffer named in NewCofferName. A write that fails throws.
    void Button1Click();
};

extern TNewCofferDlg* NewCofferDlg;
