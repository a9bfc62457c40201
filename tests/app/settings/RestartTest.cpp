// The new instance after "Load Defaults": argument 1 "settings" opens the dialog once the splash
// has closed, and the dialog then says the settings were restored.
#include "SettingsFixture.h"

#include "Dialogs.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using settingstest::SettingsFixture;
using testsupport::MessageScript;
using testsupport::ModalScript;

namespace {

struct ArgsCase {
    const char* name;
    QByteArrayList args;
    bool restored;
};

void PrintTo(const ArgsCase& c, std::ostream* os)
{
    *os << c.name;
}

// Processes events until done() holds or the time is up.
bool SpinUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

class RestartArgs : public SettingsFixture, public testing::WithParamInterface<ArgsCase> {};

TEST_P(RestartArgs, OnlyArgumentOneExactlySettingsOpensTheDialog)
{
    const ArgsCase& c = GetParam();
    platform::TApplication::instance()->SetParams(c.args);
    StartBoth();
    ASSERT_TRUE(frm->ChkParamStr->isActive()) << "the splash arms the check";
    ModalScript modal;
    MessageScript boxes;
    if (c.restored) {
        boxes.answer(platform::mbOK);
        modal.then([&](QDialog* form) {
            EXPECT_EQ(form, SettingsDlg);
            EXPECT_TRUE(dlg->Timer1->isActive());
            dlg->Timer1Timer();
            EXPECT_FALSE(dlg->Timer1->isActive());
            return int(QDialog::Rejected);
        });
    }
    frm->ChkParamStrTimer();
    EXPECT_FALSE(frm->ChkParamStr->isActive());
    EXPECT_EQ(modal.count(), c.restored ? 1 : 0);
    if (c.restored) {
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, "Your Snippary settings have been restored to their original state.");
        EXPECT_EQ(boxes.last().caption, "Done");
        EXPECT_EQ(boxes.last().icon, platform::MsgIcon::Information);
        EXPECT_EQ(boxes.last().buttons, platform::mbOK);
    } else {
        // The dialog's own timer checks the argument again.
        dlg->Timer1Timer();
        EXPECT_EQ(boxes.count(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Args, RestartArgs,
                         testing::Values(ArgsCase{"settings", {"settings"}, true},
                                         ArgsCase{"settings_then_more", {"settings", "x"}, true},
                                         ArgsCase{"none", {}, false}, ArgsCase{"other_case", {"Settings"}, false},
                                         ArgsCase{"as_argument_2", {"x", "settings"}, false},
                                         ArgsCase{"trailing_blank", {"settings "}, false}),
                         [](const testing::TestParamInfo<ArgsCase>& info) { return std::string(info.param.name); });

using Restart = SettingsFixture;

// The real clocks: the check 500 ms after the splash, the notice 200 ms into the dialog, each once.
TEST_F(Restart, DialogAfterTheSplashThenTheNoticeEachOnce)
{
    platform::TApplication::instance()->SetParams({"settings"});
    StartBoth();
    QElapsedTimer clock;
    clock.start();
    qint64 openedAt = -1;
    qint64 noticeAt = -1;
    MessageScript boxes;
    boxes.answer(platform::mbOK);
    ModalScript modal;
    modal.then([&](QDialog*) {
        openedAt = clock.elapsed();
        EXPECT_TRUE(SpinUntil([&] { return boxes.count() > 0; }, 2000)) << "no restored notice";
        noticeAt = clock.elapsed();
        SpinUntil([] { return false; }, 300); // a second notice would come in this time
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(SpinUntil([&] { return modal.count() > 0; }, 3000)) << "the dialog did not open";
    SpinUntil([] { return false; }, 700); // nor a second dialog
    EXPECT_EQ(modal.count(), 1);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_GE(noticeAt - openedAt, 150);
}
