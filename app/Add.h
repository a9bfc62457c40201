#pragma once
// TAddDlg, the add dialog: a new coffer item typed in or loaded from a file.
#include "ui_Add.h"

#include <QDialog>

class TAddDlg : public QDialog, public Ui::TAddDlg {
    Q_OBJECT
public:
    explicit TAddDlg(QWidget* owner = nullptr);
    ~TAddDlg() override;

    void NameChange();
    void CheckBox1Click();
    // "Edit Languages": a language manager owned by this dialog.
    void Button3Click();
    // "Add Code": the checks, then the index line, the index file, the item file and the reload.
    void Button1Click();

    // Distance between the code box's tab stops in pixels.
    static qreal TabStopPixels(const QFont& dialogFont, const QFont& codeFont);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

public:
    // The language box offers these, none chosen.
    void SetLanguages(const QStringList& languages);
};

// The newest add dialog.
extern TAddDlg* AddDlg;
