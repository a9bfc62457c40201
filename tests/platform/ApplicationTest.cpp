#include "Seams.h"

#include "Application.h"
#include "Exceptions.h"

#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;

TEST(Application, ExceptionInAHandlerIsShownAndTheProgramGoesOn)
{
    auto* app = TApplication::instance();
    app->SetTitle("Snippary");
    testsupport::MessageScript boxes;
    boxes.answer(mbOK);
    QPushButton button;
    int after = 0;
    // A handler run from an event. (QAbstractButton::click() would do, but Qt is built without
    // exceptions and its guard there would never let go of the button: a leak at every throw.)
    QMetaObject::invokeMethod(&button, [] {
        throw EFileError("Cannot create file \"x.cdb\". Disk full");
    }, Qt::QueuedConnection);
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

    const int before = idles;
    QTimer::singleShot(0, &loop, [] {});
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GT(idles, before);
}

TEST(Application, ScreenCursorOverridesAndReturns)
{
    SetScreenCursor(Qt::BusyCursor);
    SetScreenCursor(Qt::BusyCursor);
    EXPECT_EQ(ScreenCursor(), Qt::BusyCursor);
    SetScreenCursor(Qt::ArrowCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Application, EventsOnAWorkerThreadAndTheGuiThreadAreAllCounted)
{
    // Both threads deliver straight through notify at once; none of their events may be lost.
    constexpr int perThread = 20000;
    auto* app = TApplication::instance();
    QObject guiReceiver;
    const quint64 before = app->EventCount();
    std::thread worker([] {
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
    EXPECT_EQ(app->EventCount() - before, quint64(2 * perThread));
}
