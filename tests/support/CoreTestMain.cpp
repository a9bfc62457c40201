// Test entry of the programs without windows: a core application object, a fixed locale, strict
// core seams, and an exception sink that fails the test, since an exception that reaches it would
// be a box to a user.
#include "CoreSeams.h"

#include "Guard.h"

#include <QCoreApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    testing::AddGlobalTestEnvironment(new testsupport::StrictCoreSeamsEnvironment);
    platform::SetExceptionSink(
        [](const std::exception& e) { ADD_FAILURE() << "unexpected exception box: " << e.what(); });
    const int result = RUN_ALL_TESTS();
    platform::SetExceptionSink({});
    return result;
}
