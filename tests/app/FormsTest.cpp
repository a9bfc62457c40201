#include "MainFrmFixture.h"

#include "Add.h"
#include "Forms.h"
#include "Languages.h"
#include "Newcoffer.h"
#include "Removec.h"
#include "Settings.h"

#include "Application.h"

#include <gtest/gtest.h>

TEST(Forms, StartUpInstancesAreCreatedAfterTheMainWindowAndFreedAtTheEnd)
{
    testsupport::TempWorkDir dir;
    dir.write("codelangs.lst", "C\r\n");
    dir.write("snippary.ini", "[Settings]\r\nCofferTabPos=0\r\nShowLines=0\r\n");
    testsupport::ModalScript modal;
    modal.then(testsupport::RunSplash);
    CreateForms(*platform::TApplication::instance());
    ASSERT_NE(MainFrm, nullptr);
    // Each dialog's start-up instance belongs to the application, not to the main window.
    for (QWidget* form :
         std::initializer_list<QWidget*>{AddDlg, NewCofferDlg, SettingsDlg, RemoveCofferDlg, LangManager}) {
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->parent(), nullptr);
        EXPECT_FALSE(form->isVisible());
    }
    // The settings dialog comes after the main window, so it shows what the start-up applied.
    EXPECT_EQ(SettingsDlg->CTP->currentIndex(), 0);
    EXPECT_FALSE(SettingsDlg->ShowLines->isChecked());
    DestroyForms();
    EXPECT_EQ(MainFrm, nullptr);
    EXPECT_EQ(SettingsDlg, nullptr);
}
