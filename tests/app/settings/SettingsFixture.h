#pragma once
// A main window with its start-up settings dialog, and a driver that opens the dialog through
// the menu command and works it as a user would.
#include "MainFrmFixture.h"

#include "Settings.h"

#include "Application.h"
#include "FontDialog.h"

#include <QAction>
#include <functional>

namespace settingstest {

class SettingsFixture : public testsupport::MainFrmFixture {
protected:
    SettingsFixture() { platform::TApplication::instance()->ResetTerminated(); }
    ~SettingsFixture() override
    {
        dlg.reset();
        platform::TApplication::instance()->SetParams({});
        platform::TApplication::instance()->ResetTerminated();
    }

    // Builds the main window, then the dialog, in their start-up order.
    TSettingsDlg* StartBoth()
    {
        Start();
        dlg = std::make_unique<TSettingsDlg>();
        SettingsDlg = dlg.get();
        return dlg.get();
    }

    // Opens the dialog with "Snippary Settings" and hands it to drive while it is on screen.
    // Returns whether it was still open when drive returned (it is then closed unseen).
    bool Open(const std::function<void(TSettingsDlg*)>& drive, QAction* command = nullptr)
    {
        testsupport::ModalScript modal;
        bool stillOpen = false;
        modal.then([&](QDialog* form) {
            EXPECT_EQ(form, SettingsDlg);
            dlg->show();
            drive(dlg.get());
            stillOpen = dlg->isVisible();
            dlg->hide();
            return dlg->result();
        });
        (command ? command : frm->TBItem5)->trigger();
        EXPECT_EQ(modal.count(), 1);
        return stillOpen;
    }

    std::unique_ptr<TSettingsDlg> dlg;
};

inline platform::TFont BoldRed(const QString& family, int points)
{
    QFont font(family, points);
    font.setBold(true);
    return {font, QColor(Qt::red)};
}

} // namespace settingstest
