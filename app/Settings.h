#pragma once
// TSettingsDlg, the settings dialog: editor and list font, file-browser look, hot tracking and the
// tab positions of both page controls. "OK" stores and applies them; "Load Defaults" deletes the
// settings file and starts the program again with the argument "settings".
#include "ui_Settings.h"

#include <QDialog>

class QTimer;

namespace platform {
class TFontDialog;
}

class TSettingsDlg : public QDialog, public Ui::TSettingsDlg {
    Q_OBJECT
public:
    // Mirrors the main window's current look, so the main window must exist already.
    explicit TSettingsDlg(QWidget* owner = nullptr);
    ~TSettingsDlg() override;

    // "OK": the seven keys written, then applied to the main window, and the dialog closes. A
    // failed write throws; nothing is applied then and the dialog stays open.
    void Button1Click();
    void Button2Click();
    void FontDialog1Apply();
    void Button3Click();
    void Timer1Timer();

    platform::TFontDialog* FontDialog1 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

extern TSettingsDlg* SettingsDlg;

// True when argument 1 of the command line is exactly "settings": the program was restarted by
// "Load Defaults".
bool StartedForSettings();
