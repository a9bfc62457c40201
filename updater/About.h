#pragma once
// The updater's about box: product, version and copyright from the version resource.
#include "ui_About.h"

#include <QDialog>

class TAboutDlg : public QDialog, public Ui::TAboutDlg {
    Q_OBJECT
public:
    explicit TAboutDlg(QWidget* Owner);
    ~TAboutDlg() override;

    static const char* const HomePage;

    void Label3Click();
};

// The about box created last.
extern TAboutDlg* AboutDlg;
