// Test entry: one application object per process, headless, a fixed locale, and strict seams so
// that a dialog a test did not expect fails the test instead of waiting for a user.
#include "Seams.h"
#include "WorkDir.h"

#include "Application.h"

#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    testing::InitGoogleTest(&argc, argv);
    platform::TApplication app(argc, argv);
    testsupport::TempWorkDir::setProgramPathHook([&app](const QString& path) { app.SetExeName(path); });
    testing::AddGlobalTestEnvironment(new testsupport::StrictSeamsEnvironment);
    return RUN_ALL_TESTS();
}
