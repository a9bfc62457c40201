#pragma once
// TAboutDlg, the main program's about box: product name, version and copyright from the
// program's version resource, credits, and a panel that opens the picture window.
#include "ui_About.h"

#include <QDialog>

class TAboutDlg : public QDialog, public Ui::TAboutDlg {
    Q_OBJECT
public:
    explicit TAboutDlg(QWidget* owner = nullptr);

    void Panel1Click();
};

extern TAboutDlg* AboutDlg;
