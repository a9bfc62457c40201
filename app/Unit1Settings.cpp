// The main window: the settings dialog command and the check for a "settings" restart.
#include "Unit1.h"

#include "Settings.h"

#include "Application.h"
#include "Dialogs.h"

#include <QAction>

void TMainFrm::ConnectSettingsHandlers()
{
    platform::ConnectClick(TBItem5, this, &TMainFrm::TBItem15Click);
    platform::ConnectClick(TBItem15, this, &TMainFrm::TBItem15Click);
    connect(ChkParamStr, &QTimer::timeout, this, platform::Guarded(this, &TMainFrm::ChkParamStrTimer));
}

void TMainFrm::TBItem15Click()
{
    platform::ShowModal(SettingsDlg);
}

void TMainFrm::ChkParamStrTimer()
{
    // Once per run, whatever the argument.
    ChkParamStr->stop();
    if (!StartedForSettings())
        return;
    SettingsDlg->Timer1->start();
    platform::ShowModal(SettingsDlg);
}
