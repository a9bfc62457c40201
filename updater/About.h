#pragma once
// The updater's about box: product, version and copyright from the version resource. In a
// namespace of its own: the main program has an about box of the same name and other members.
#include "ui_About.h"

#include <QDialog>

namespace updater {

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

} // namespace updater
