// The platform's control drag and drop on plain widgets.
#include "Seams.h"

#include "DragDrop.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using testsupport::MessageScript;

namespace {

// panel, other and source are placed in top's layout and inner is given panel as its parent, so
// top owns all four and destroys them with itself; deleting one early, as a test does, removes it
// from its parent first.
struct Window {
    QWidget top;
    QWidget* panel = new QWidget;  // has drag events
    QWidget* inner = new QWidget;  // a child of the panel, without events of its own
    QWidget* other = new QWidget;  // has none
    QWidget* source = new QWidget; // the dragged control
    Window()
    {
        auto* layout = new QVBoxLayout(&top);
        for (QWidget* w : {panel, other, source}) {
            w->setMinimumSize(100, 40);
            layout->addWidget(w);
        }
        inner->setParent(panel);
        inner->setGeometry(10, 10, 30, 20);
        top.resize(200, 200);
        top.show();
        // Runs the pending show and layout work so that geometry and mapToGlobal are correct
        // before any event is sent.
        QCoreApplication::processEvents();
    }
    // Sends only a release, because BeginDrag starts the drag without a press and the release
    // alone ends it.
    static void Release(QWidget* to, QPoint at)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, at, to->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(to, &e);
    }
};

// overs and drops record the client points passed to the two callbacks, and accept is the answer
// the drag-over callback gives.
struct Recorder {
    std::vector<QPoint> overs, drops;
    bool accept = true;
};

// Both callbacks capture r by reference, so r must live as long as the control's drag events can
// fire; in these tests both last until the test ends.
void Watch(QWidget* control, Recorder& r)
{
    platform::SetDragEvents(
        control,
        [&r](QObject*, int x, int y, bool& accept) {
            r.overs.emplace_back(x, y);
            accept = r.accept;
        },
        [&r](QObject*, int x, int y) { r.drops.emplace_back(x, y); });
}

TEST(DragDrop, DropReachesTheNearestControlWithEventsInItsClientCoordinates)
{
    Window w;
    Recorder r;
    Watch(w.panel, r);
    platform::BeginDrag(w.source);
    // inner lies at (10, 10) inside the panel, so the release at (5, 6) in inner reaches the
    // panel's drop callback as (15, 16).
    Window::Release(w.inner, QPoint(5, 6)); // inner has no events: the panel under it takes the drop
    EXPECT_FALSE(platform::Dragging());
    ASSERT_EQ(r.drops.size(), 1u);
    EXPECT_EQ(r.drops[0], QPoint(15, 16));
}

// A refused drag-over is asked once and gets no drop, and a disabled panel gets no drop at all; in
// both cases the release still ends the drag.
TEST(DragDrop, RefusedOrDisabledTargetsGetNoDrop)
{
    Window w;
    Recorder r;
    Watch(w.panel, r);
    r.accept = false;
    platform::BeginDrag(w.source);
    Window::Release(w.panel, QPoint(5, 5));
    EXPECT_EQ(r.overs.size(), 1u);
    EXPECT_TRUE(r.drops.empty());

    r.accept = true;
    w.panel->setEnabled(false);
    platform::BeginDrag(w.source);
    Window::Release(w.panel, QPoint(5, 5));
    EXPECT_TRUE(r.drops.empty());
    EXPECT_FALSE(platform::Dragging());
}

// Deleting the source mid-drag must end the drag and remove the override cursor that BeginDrag
// set.
TEST(DragDrop, DestroyedSourceEndsTheDragAndFreesThePointer)
{
    Window w;
    platform::BeginDrag(w.source);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    delete w.source;
    EXPECT_FALSE(platform::Dragging());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The drop callback finds the drag already over and then throws; the exception's text is shown
// afterwards as one error box, answered here with OK.
TEST(DragDrop, ExceptionFromADropIsShownAfterTheDragEnded)
{
    Window w;
    bool draggingInDrop = true;
    platform::SetDragEvents(
        w.panel, [](QObject*, int, int, bool& accept) { accept = true; },
        [&](QObject*, int, int) {
            draggingInDrop = platform::Dragging();
            throw std::runtime_error("disk full");
        });
    MessageScript boxes;
    boxes.answer(platform::mbOK);
    platform::BeginDrag(w.source);
    Window::Release(w.panel, QPoint(5, 5));
    EXPECT_FALSE(draggingInDrop);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "disk full");
    EXPECT_EQ(boxes.last().icon, platform::MsgIcon::Error);
}

} // namespace
