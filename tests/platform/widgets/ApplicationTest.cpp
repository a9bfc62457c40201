/*
 * Checks that an exception thrown from a handler becomes one error box, captioned with the
 * application title, and that the program keeps running. The handler may be run from a queued
 * event, a button click, an action trigger, RunGuarded, or a list's key handler. MessageScript
 * records each box shown and answers it from a queue of scripted results. Other tests cover the
 * idle callback's rate, the override cursor, the clearing of stale under-mouse flags, and the
 * event counter fed from two threads at once.
 */
#include "Seams.h"

#include "Application.h"
#include "Controls.h"
#include "Exceptions.h"

#include <QAction>
#include <QEnterEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QStringListModel>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;

TEST(Application, ExceptionInAHandlerIsShownAndTheProgramGoesOn)
{
    auto* app = TApplication::instance();
    // The title is set so that the box caption can be checked against it.
    app->SetTitle("Snippary");
    testsupport::MessageScript boxes;
    boxes.answer(mbOK);
    QPushButton button;
    int after = 0;
    // A handler run from an event. (QAbstractButton::click() would do, but Qt is built without
    // exceptions and its guard there would never let go of the button: a leak at every throw.)
    QMetaObject::invokeMethod(
        &button, [] { throw EFileError("Cannot create file \"x.cdb\". Disk full"); }, Qt::QueuedConnection);
    // This 20 ms timer fires after the throwing call has been dispatched, so after == 1 shows the
    // loop went on dispatching after the exception. The 50 ms quit bounds the wait.
    QTimer::singleShot(20, &button, [&] { ++after; });
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "Cannot create file \"x.cdb\". Disk full");
    EXPECT_EQ(boxes.last().caption, "Snippary");
    EXPECT_EQ(boxes.last().icon, MsgIcon::Error);
    EXPECT_EQ(after, 1);
}

namespace {

// raise throws the case's exception and text is the box text expected for it. A std::exception
// shows its what(), and a thrown int shows "Unknown error".
struct ThrowCase {
    const char* name;
    std::function<void()> raise;
    QString text;
};

// gtest prints the case by its name instead of dumping the struct's bytes.
void PrintTo(const ThrowCase& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace

class GuardedHandler : public testing::TestWithParam<ThrowCase> {
protected:
    void SetUp() override { TApplication::instance()->SetTitle("Snippary"); }

    void ExpectOneErrorBox(const testsupport::MessageScript& boxes) const
    {
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, GetParam().text);
        EXPECT_EQ(boxes.last().caption, "Snippary");
        EXPECT_EQ(boxes.last().icon, MsgIcon::Error);
    }
};

// click() returns normally: the exception never unwound through the button (under LeakSanitizer
// that would leave the button's guard behind).
TEST_P(GuardedHandler, AButtonsClickShowsTheErrorAndReturns)
{
    testsupport::MessageScript boxes;
    // Two answers are queued, one for the box of each click.
    boxes.answer(mbOK).answer(mbOK);
    QPushButton button;
    int reached = 0;
    int passed = 0;
    // reached == 2 with passed == 0 shows that raise always throws and that the second click still
    // ran the handler after the first failure.
    QObject::connect(&button, &QPushButton::clicked, &button, Guarded([&] {
        ++reached;
        GetParam().raise();
        ++passed;
    }));
    button.click();
    ExpectOneErrorBox(boxes);
    button.click();
    EXPECT_EQ(reached, 2);
    EXPECT_EQ(passed, 0);
    EXPECT_EQ(boxes.count(), 2);
}

TEST_P(GuardedHandler, ACommandsTriggerShowsTheErrorAndKeepsItsCheck)
{
    testsupport::MessageScript boxes;
    boxes.answer(mbOK);
    QAction action(nullptr);
    // After the failed trigger the action is expected to stay unchecked, its state before the
    // trigger.
    action.setCheckable(true);
    ConnectClick(&action, &action, [&] { GetParam().raise(); });
    action.trigger();
    ExpectOneErrorBox(boxes);
    EXPECT_FALSE(action.isChecked());
}

TEST_P(GuardedHandler, RunGuardedSaysWhetherTheHandlerThrew)
{
    testsupport::MessageScript boxes;
    boxes.answer(mbOK);
    // RunGuarded reports true when the handler finished and false when it threw. It shows a box
    // only in the latter case.
    EXPECT_TRUE(RunGuarded([] {}));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(RunGuarded(GetParam().raise));
    ExpectOneErrorBox(boxes);
}

INSTANTIATE_TEST_SUITE_P(
    Throws, GuardedHandler,
    testing::Values(ThrowCase{"own_error", [] { throw EFileError("Cannot create file \"x.cdb\". Disk full"); },
                              "Cannot create file \"x.cdb\". Disk full"},
                    ThrowCase{"standard_error", [] { throw std::out_of_range("index 7 out of range"); },
                              "index 7 out of range"},
                    ThrowCase{"not_an_exception_class", [] { throw 42; }, "Unknown error"}),
    [](const testing::TestParamInfo<ThrowCase>& info) { return std::string(info.param.name); });

// The list's own key handling runs after the form's handler failed: the error stops at the handler.
TEST(GuardedControls, AListsFailingKeyHandlerStillLeavesTheKeyToTheList)
{
    TApplication::instance()->SetTitle("Snippary");
    testsupport::MessageScript boxes;
    boxes.answer(mbOK);
    TListView list;
    // The model is parented to the list, so it is freed with it.
    list.setModel(new QStringListModel({"a", "b", "c"}, &list));
    list.setCurrentItem(list.topLevelItem(0));
    list.OnKeyPress = [](QChar&) { throw EFileError("Cannot write file \"Tools.cdb\""); };
    // Typing a letter moves to the entry it starts.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    QCoreApplication::sendEvent(&list, &key);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "Cannot write file \"Tools.cdb\"");
    // Although OnKeyPress threw, the list still moved to the third entry, "c".
    EXPECT_EQ(list.currentItem(), list.topLevelItem(2));
}

TEST(Application, IdleRunsOncePerEmptyQueueAndDoesNotSpin)
{
    TApplicationEvents events(nullptr);
    int idles = 0;
    events.OnIdle = [&] { ++idles; };
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    // One run after the start, perhaps one more after the quit timer; never hundreds.
    EXPECT_GE(idles, 1);
    EXPECT_LE(idles, 4);

    // The zero timer fills the queue and empties it again, which must bring another idle call.
    const int before = idles;
    QTimer::singleShot(0, &loop, [] {});
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GT(idles, before);
}

TEST(Application, ScreenCursorOverridesAndReturns)
{
    SetScreenCursor(Qt::BusyCursor);
    // Setting the same cursor twice and then the arrow leaves no override cursor. Overrides
    // therefore do not stack, and the arrow removes the override altogether.
    SetScreenCursor(Qt::BusyCursor);
    EXPECT_EQ(ScreenCursor(), Qt::BusyCursor);
    SetScreenCursor(Qt::ArrowCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Application, TheMouseEnteringAWidgetEndsAHoverQtLeftBehind)
{
    QWidget window, other;
    QWidget panel(&window);
    panel.setGeometry(0, 0, 100, 40);
    QToolButton stale(&panel), entered(&panel), elsewhere(&other);
    stale.setGeometry(0, 0, 20, 20);
    entered.setGeometry(40, 0, 20, 20);
    window.show();
    other.show();
    // Left under the mouse by a menu or a modal window that closed; the Leave never came.
    for (QWidget* w : std::initializer_list<QWidget*>{&panel, &stale, &entered, &elsewhere})
        w->setAttribute(Qt::WA_UnderMouse, true);
    int leaves = 0;
    // Counts the Leave events reaching stale and lets each one through unconsumed.
    struct LeaveCounter : QObject {
        int& count;
        explicit LeaveCounter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            count += e->type() == QEvent::Leave;
            return false;
        }
    } counter(leaves);
    stale.installEventFilter(&counter);

    const QPointF local(5, 5);
    // The local and window positions are the same point; the global one is mapped from entered.
    QEnterEvent enter(local, local, QPointF(entered.mapToGlobal(local.toPoint())));
    QApplication::sendEvent(&entered, &enter);
    // Entering one button clears the stale flag of its sibling and sends that sibling one Leave.
    // The parent and the widget in the other window keep their flags.
    EXPECT_FALSE(stale.underMouse());
    EXPECT_EQ(leaves, 1);
    EXPECT_TRUE(entered.underMouse());
    EXPECT_TRUE(panel.underMouse()) << "the mouse is still inside it";
    EXPECT_TRUE(elsewhere.underMouse()) << "another window is not this one's to mend";
}

TEST(Application, EventsOnAWorkerThreadAndTheGuiThreadAreAllCounted)
{
    // Both threads deliver straight through notify at once; none of their events may be lost.
    constexpr int perThread = 20000;
    auto* app = TApplication::instance();
    QObject guiReceiver;
    // Only the difference is checked, so events counted by earlier tests do not matter.
    const quint64 before = app->EventCount();
    std::thread worker([] {
        // The receiver is created inside the worker thread, so sendEvent there targets an object
        // of that thread.
        QObject receiver;
        for (int i = 0; i < perThread; ++i) {
            QEvent e(QEvent::User);
            QCoreApplication::sendEvent(&receiver, &e);
        }
    });
    for (int i = 0; i < perThread; ++i) {
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(&guiReceiver, &e);
    }
    worker.join();
    // Every event sent on either thread must be counted exactly once; any other event counted in
    // between would also break the equality.
    EXPECT_EQ(app->EventCount() - before, quint64(2 * perThread));
}
