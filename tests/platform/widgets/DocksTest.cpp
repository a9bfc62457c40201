// Docking a real, shown main window: bars placed by dock, row and position come back where they
// are, also after they were moved or floated.
#include "Docks.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using platform::TTBDock;
using platform::TTBToolbar;

namespace {

// Each test gets a real QMainWindow with a text edit in its middle, one TTBDock for each side and
// two bars: Menu with 3 actions and Tools with 6. The docks and bars are children of the window,
// so the pointer members below do not own them and they go when the window goes.
class Docking : public testing::Test {
protected:
    Docking()
    {
        window.setCentralWidget(new QTextEdit(&window));
        window.resize(640, 480);
        // Each dock gets the window, the Qt toolbar area it stands for and an object name;
        // RowsAreLinesInEveryDockInRowOrder prints that name when a check fails.
        top = new TTBDock(&window, Qt::TopToolBarArea, "DockTop");
        bottom = new TTBDock(&window, Qt::BottomToolBarArea, "DockBottom");
        left = new TTBDock(&window, Qt::LeftToolBarArea, "DockLeft");
        right = new TTBDock(&window, Qt::RightToolBarArea, "DockRight");
        // Both bars start in Qt's top area through MakeBar; only Place, called by each test, gives
        // them a dock, a row and a position.
        menu = MakeBar("Menu", 3);
        tools = MakeBar("Tools", 6);
    }

    // Builds a bar of text-only actions named "<name> <i>", so Tools gets "Tools 0" to "Tools 5",
    // and adds it to the window's top area so Qt lays it out from the start.
    TTBToolbar* MakeBar(const char* name, int buttons)
    {
        auto* bar = new TTBToolbar(&window);
        bar->setObjectName(name);
        for (int i = 0; i < buttons; ++i)
            bar->addAction(QStringLiteral("%1 %2").arg(name).arg(i));
        window.addToolBar(Qt::TopToolBarArea, bar);
        return bar;
    }

    // Row and position are stored on the bar before SetCurrentDock is called, so they are already
    // set when the bar is placed. A position of -1 is the default, and a bar placed with -1 reads
    // back -1 as long as nobody moves it.
    void Place(TTBToolbar* bar, TTBDock* dock, int row, int pos = -1)
    {
        bar->SetDockRow(row);
        bar->SetDockPos(pos);
        bar->SetCurrentDock(dock);
    }

    void Show()
    {
        window.show();
        Settle();
    }

    // The window lays the bars out, then each bar looks at the row it was given.
    static void Settle()
    {
        // Events posted while one pass runs are handled by the next pass; the tests read rows and
        // geometry only after these three passes.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // The usual start: Menu on row 0 and Tools on row 1 of the top dock.
    void ShowMenuAboveTools()
    {
        // Tools is placed before Menu but on the higher row, so the checks that Menu lies above
        // show the order comes from the rows and not from the order of the calls.
        Place(tools, top, 1);
        Place(menu, top, 0);
        Show();
    }

    QMainWindow window;
    TTBDock* top = nullptr;
    TTBDock* bottom = nullptr;
    TTBDock* left = nullptr;
    TTBDock* right = nullptr;
    TTBToolbar* menu = nullptr;
    TTBToolbar* tools = nullptr;
};

TEST_F(Docking, MenuAndToolsOnTwoRowsOfTheTopDock)
{
    ShowMenuAboveTools();
    EXPECT_EQ(menu->CurrentDock(), top);
    EXPECT_EQ(tools->CurrentDock(), top);
    // Both geometries are in the window's coordinates, so Menu's bottom being above Tools' top
    // means Menu's line lies wholly above Tools' line.
    EXPECT_LT(menu->geometry().bottom(), tools->geometry().top()) << "row 0 above row 1";
    // Bars nobody moved read back exactly as placed.
    EXPECT_EQ(menu->DockRow(), 0);
    EXPECT_EQ(tools->DockRow(), 1);
    EXPECT_EQ(menu->DockPos(), -1);
    EXPECT_EQ(tools->DockPos(), -1);
}

TEST_F(Docking, RowsAreLinesInEveryDockInRowOrder)
{
    // The same two bars move from dock to dock within one test. Tools always gets row 0 and Menu
    // row 1, the reverse of ShowMenuAboveTools; Show is called again on the window that is already
    // shown, only to settle the layout.
    for (TTBDock* dock : {top, bottom, left, right}) {
        Place(tools, dock, 0);
        Place(menu, dock, 1);
        Show();
        ASSERT_EQ(tools->CurrentDock(), dock);
        ASSERT_EQ(menu->CurrentDock(), dock);
        // In the top and bottom docks the rows are horizontal lines stacked by y. In the side
        // docks they are columns stacked by x, so row 0 is the leftmost column.
        if (dock == top || dock == bottom)
            EXPECT_LT(tools->y(), menu->y()) << dock->objectName().toStdString();
        else
            EXPECT_LT(tools->x(), menu->x()) << dock->objectName().toStdString();
        EXPECT_EQ(tools->DockRow(), 0);
        EXPECT_EQ(menu->DockRow(), 1);
    }
}

TEST_F(Docking, MenuAtTheBottomAndToolsOnTheLeft)
{
    // The codes MenuDock=2 and ToolsDock=1.
    Place(tools, left, 1);
    Place(menu, bottom, 0);
    Show();
    // toolBarArea checks where Qt itself put each bar, while CurrentDock checks what the bar
    // records; the two must agree.
    EXPECT_EQ(window.toolBarArea(menu), Qt::BottomToolBarArea);
    EXPECT_EQ(window.toolBarArea(tools), Qt::LeftToolBarArea);
    EXPECT_EQ(menu->CurrentDock(), bottom);
    EXPECT_EQ(tools->CurrentDock(), left);
    // A bar in a side dock is turned vertical.
    EXPECT_EQ(tools->orientation(), Qt::Vertical);
    EXPECT_EQ(tools->DockRow(), 1);
    EXPECT_EQ(menu->DockRow(), 0);
}

TEST_F(Docking, ABarDroppedBesideAnotherGetsARowOfItsOwn)
{
    // Dropped right of the menu's items (into the menu's line), then left of them.
    ShowMenuAboveTools();
    // Qt is asked to put Tools on Menu's line, yet after settling the two still stand on separate
    // lines with rows 0 and 1.
    window.removeToolBarBreak(tools);
    Settle();
    EXPECT_LT(menu->geometry().bottom(), tools->geometry().top());
    EXPECT_EQ(menu->DockRow(), 0);
    EXPECT_EQ(tools->DockRow(), 1);

    // insertToolBar puts Tools before Menu in Qt's order. The bars swap lines, and the rows read
    // back follow the new layout: Tools 0, Menu 1.
    window.insertToolBar(menu, tools);
    Settle();
    EXPECT_LT(tools->geometry().bottom(), menu->geometry().top());
    EXPECT_EQ(tools->DockRow(), 0);
    EXPECT_EQ(menu->DockRow(), 1);
    // Alone on its row, each bar is as wide as the dock.
    EXPECT_EQ(tools->width(), window.width());
    EXPECT_EQ(menu->width(), window.width());
}

TEST_F(Docking, BarsStoredOnOneRowArePlacedOnRowsOfTheirOwn)
{
    // Both bars are stored on row 0, Tools with position 350. The layout still gives each bar a
    // line of its own, Menu above Tools.
    Place(tools, top, 0, 350);
    Place(menu, top, 0);
    Show();
    EXPECT_LT(menu->geometry().bottom(), tools->geometry().top());
    EXPECT_EQ(menu->DockRow(), 0);
    EXPECT_EQ(tools->DockRow(), 1) << "read back as laid out, not as stored";
}

TEST_F(Docking, AHiddenBarComesBackOnTheRowItHad)
{
    // Tools on its own row above the menu, hidden, and the rows read back as a close stores them.
    Place(tools, top, 0);
    Place(menu, top, 1);
    Show();
    // A hidden bar drops out of the layout, but its row 0 must still read back, and Menu must keep
    // row 1 instead of moving up.
    tools->hide();
    Settle();
    EXPECT_EQ(tools->DockRow(), 0);
    EXPECT_EQ(menu->DockRow(), 1) << "the hidden bar's row stays its own";

    // The next start places them from those values, and showing the bar brings its row back.
    QMainWindow again;
    again.setCentralWidget(new QTextEdit(&again));
    again.resize(640, 480);
    TTBDock againTop(&again, Qt::TopToolBarArea, "DockTop");
    auto* menu2 = new TTBToolbar(&again);
    auto* tools2 = new TTBToolbar(&again);
    menu2->addAction("m");
    tools2->addAction("t");
    // tools2 is hidden before it is placed, as a bar stored hidden would be. menu2 still reads row
    // 1, although no visible bar is on row 0.
    tools2->hide();
    tools2->SetDockRow(tools->DockRow());
    tools2->SetCurrentDock(&againTop);
    menu2->SetDockRow(menu->DockRow());
    menu2->SetCurrentDock(&againTop);
    again.show();
    Settle();
    EXPECT_EQ(menu2->DockRow(), 1);
    // Showing tools2 brings back its row 0 above menu2.
    tools2->show();
    Settle();
    EXPECT_LT(tools2->geometry().bottom(), menu2->geometry().top());
    EXPECT_EQ(tools2->DockRow(), 0);
    EXPECT_EQ(menu2->DockRow(), 1);
}

TEST_F(Docking, AHiddenBarKeepsTheRowItWasMovedTo)
{
    ShowMenuAboveTools();
    // Tools is moved above Menu first, so the row kept when it is hidden is the one the move gave
    // (0) and not the one it was placed on (1).
    window.insertToolBar(menu, tools);
    Settle();
    ASSERT_EQ(tools->DockRow(), 0);
    tools->hide();
    Settle();
    EXPECT_EQ(tools->DockRow(), 0);
    EXPECT_EQ(menu->DockRow(), 1);
}

TEST_F(Docking, AFloatingBarIsInNoDockAndDocksAgain)
{
    ShowMenuAboveTools();
    // A floating bar is in no dock but keeps its row 1; one event pass is enough here.
    tools->SetFloating(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(tools->isFloating());
    EXPECT_EQ(tools->CurrentDock(), nullptr);
    EXPECT_EQ(menu->CurrentDock(), top);
    EXPECT_EQ(tools->DockRow(), 1);

    // Placing a floating bar docks it again, here on row 0 of the right dock, and it comes back
    // docked and shown.
    Place(tools, right, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tools->isFloating());
    EXPECT_EQ(tools->CurrentDock(), right);
    EXPECT_EQ(window.toolBarArea(tools), Qt::RightToolBarArea);
    EXPECT_TRUE(tools->isVisible());
}

TEST_F(Docking, AHiddenBarStaysHiddenWhenItsDockIsRearranged)
{
    // Tools is hidden before it is placed and shown. Laying out the top dock must not show it
    // again, yet it keeps top as its dock.
    tools->hide();
    ShowMenuAboveTools();
    EXPECT_FALSE(tools->isVisible());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(tools->CurrentDock(), top);
}

} // namespace

namespace {

// A floating bar is headed by its caption: the bar's title and, for a bar the user may hide, a
// close button; docked again it has none.
class FloatingCaption : public Docking {
protected:
    // Each part is found by object name; findChild searches all descendants of the bar and returns
    // null when none matches.
    QWidget* Caption(TTBToolbar* bar) const { return bar->findChild<QWidget*>("FloatingCaption"); }
    QLabel* Title(TTBToolbar* bar) const { return bar->findChild<QLabel*>("FloatingTitle"); }
    QToolButton* CloseButton(TTBToolbar* bar) const { return bar->findChild<QToolButton*>("FloatingClose"); }

    void Float(TTBToolbar* bar)
    {
        bar->SetFloating(true);
        QCoreApplication::processEvents();
    }

    // The caption heads the window, above every button of the bar.
    void ExpectHeadedByCaption(TTBToolbar* bar)
    {
        // Floating makes the bar a top-level window, so the caption's geometry is in the bar's own
        // coordinates. A top of 0 and the bar's width mean the caption spans the window's top
        // edge.
        ASSERT_TRUE(bar->isWindow());
        QWidget* caption = Caption(bar);
        ASSERT_NE(caption, nullptr);
        EXPECT_TRUE(caption->isVisible());
        EXPECT_EQ(Title(bar)->text(), bar->windowTitle());
        EXPECT_EQ(caption->geometry().top(), 0);
        EXPECT_EQ(caption->width(), bar->width());
        // Every visible action button must start at or below the caption's bottom and end inside
        // the bar; buttons that are not visible are skipped.
        for (QAction* action : bar->actions())
            if (QWidget* button = bar->widgetForAction(action); button && button->isVisible()) {
                EXPECT_GE(button->geometry().top(), caption->geometry().bottom())
                    << action->text().toStdString() << " under the caption";
                EXPECT_LE(button->geometry().bottom(), bar->rect().bottom());
            }
    }
};

TEST_F(FloatingCaption, ShowsTheTitleAndACloseButtonThatHidesTheBar)
{
    tools->setWindowTitle("Tools");
    ShowMenuAboveTools();
    // The caption widget already exists while the bar is docked, but it is hidden.
    EXPECT_FALSE(Caption(tools)->isVisible()) << "docked: no caption";
    bool hiddenSeen = false;
    // The toggle view action is checked while the bar is visible. hiddenSeen turns true only when
    // it is unchecked, which shows the close button hid the bar the bar's own way. The window is
    // the context, so the connection ends with it.
    QObject::connect(tools->toggleViewAction(), &QAction::toggled, &window, [&](bool on) { hiddenSeen = !on; });

    Float(tools);
    ExpectHeadedByCaption(tools);
    EXPECT_EQ(Title(tools)->text(), "Tools");
    ASSERT_TRUE(CloseButton(tools)->isVisible());
    EXPECT_TRUE(Caption(tools)->geometry().contains(CloseButton(tools)->geometry()));

    tools->setWindowTitle("Renamed");
    // The title follows the window title at once, with no event pass.
    EXPECT_EQ(Title(tools)->text(), "Renamed");

    CloseButton(tools)->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tools->isVisible());
    // isVisibleTo the window being false means the bar itself is hidden, and not just off screen.
    EXPECT_FALSE(tools->isVisibleTo(&window));
    EXPECT_TRUE(hiddenSeen) << "the bar's own visibility toggle follows";

    // Shown again it floats where it was, caption and all.
    tools->show();
    QCoreApplication::processEvents();
    ExpectHeadedByCaption(tools);
}

TEST_F(FloatingCaption, DockedAgainTheCaptionGoes)
{
    ShowMenuAboveTools();
    // The height is taken while docked. After docking again the height must match and the margins
    // must be zero, so nothing of the caption remains.
    const int dockedHeight = tools->height();
    Float(tools);
    Place(tools, top, 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tools->isWindow());
    EXPECT_FALSE(Caption(tools)->isVisible());
    EXPECT_EQ(tools->contentsMargins(), QMargins());
    EXPECT_EQ(tools->height(), dockedHeight);
}

TEST_F(FloatingCaption, OffASideDockTheBarLiesFlatUnderItsWholeCaption)
{
    tools->setWindowTitle("Tools");
    Place(tools, left, 0);
    Place(menu, top, 0);
    Show();
    ASSERT_EQ(tools->orientation(), Qt::Vertical);
    Float(tools);
    // Taken off a side dock, the bar turns horizontal so it can lie under the caption.
    EXPECT_EQ(tools->orientation(), Qt::Horizontal);
    ExpectHeadedByCaption(tools);
    // The close button's geometry is relative to the caption; shifting it by the caption's
    // position puts it in the bar's coordinates, where it must lie inside the bar.
    EXPECT_TRUE(tools->rect().contains(CloseButton(tools)->geometry().translated(Caption(tools)->pos())));
    // The title is at least as wide as its size hint, so its text is not cut.
    EXPECT_GE(Title(tools)->width(), Title(tools)->sizeHint().width());

    Place(tools, left, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(tools->orientation(), Qt::Vertical);
    EXPECT_FALSE(Caption(tools)->isVisible());
}

TEST_F(FloatingCaption, ABarThatCannotBeHiddenHasNoCloseButton)
{
    menu->setWindowTitle("Main Menu");
    // The close button widget still exists, but it stays hidden while the bar floats.
    menu->SetCloseButton(false);
    ShowMenuAboveTools();
    Float(menu);
    ExpectHeadedByCaption(menu);
    EXPECT_EQ(Title(menu)->text(), "Main Menu");
    EXPECT_FALSE(CloseButton(menu)->isVisible());

    // Nor does the window manager's close hide it.
    QCloseEvent close;
    QCoreApplication::sendEvent(menu, &close);
    // A QEvent starts out accepted, so isAccepted being false here shows the bar ignored the close
    // and stayed shown.
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(FloatingCaption, DraggingTheCaptionMovesTheBar)
{
    ShowMenuAboveTools();
    Float(tools);
    const QPoint before = tools->pos();
    QWidget* caption = Caption(tools);
    // The grip is a third of the way across the caption and half way down.
    const QPoint grip(caption->width() / 3, caption->height() / 2);
    // Each event goes straight to the caption. Its screen position is worked out with mapToGlobal
    // when the event is sent, so after the caption moves, the same local point maps to a different
    // screen point.
    const auto send = [caption](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, caption->mapToGlobal(at), Qt::LeftButton, held, {});
        QCoreApplication::sendEvent(caption, &event);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    // Worked through: the press is at screen point G. The first move, at G+(20,10), moves the bar
    // by (20,10). The second move is at local grip+(20,15), which the caption now maps to
    // G+(20,10)+(20,15) = G+(40,25). So the bar ends at before+(40,25).
    send(QEvent::MouseMove, grip + QPoint(20, 10), Qt::LeftButton);
    // The caption moved with the bar: the pointer is read on the screen, not in the caption.
    send(QEvent::MouseMove, grip + QPoint(20, 15), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grip + QPoint(20, 15), Qt::NoButton);
    EXPECT_EQ(tools->pos(), before + QPoint(40, 25));
}

} // namespace

namespace {

// A menu bar reached from the keyboard: its menus are drop-down buttons, as the main window's are.
class MenuKeys : public Docking {
protected:
    // File, Edit and Help each become a menu of two commands with a drop-down button on bar;
    // SetMenuBar(true) marks the bar as the one the keys reach. The window is shown and made
    // active because NotWhileAnotherWindowIsActive shows that no menu opens otherwise.
    MenuKeys()
    {
        for (const char* title : {"File", "Edit", "Help"}) {
            auto* submenu = new QMenu(title, &window);
            submenu->setObjectName(title);
            submenu->addAction(QStringLiteral("%1 first").arg(title));
            submenu->addAction(QStringLiteral("%1 second").arg(title));
            bar->addAction(submenu->menuAction());
            // InstantPopup makes the button open its menu on press rather than from a separate
            // arrow.
            static_cast<QToolButton*>(bar->widgetForAction(submenu->menuAction()))
                ->setPopupMode(QToolButton::InstantPopup);
        }
        bar->SetMenuBar(true);
        window.addToolBar(Qt::TopToolBarArea, bar);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        Settle();
    }
    // Closes every popup still open so the next test does not start with a menu up; closing one
    // popup can leave another active, hence the loop.
    ~MenuKeys() override
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    static void Key(QObject* to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(type, key, modifiers);
        QCoreApplication::sendEvent(to, &event);
    }
    // A press and its release, each sent straight to the receiver.
    static void Press(QObject* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Key(to, QEvent::KeyPress, key, modifiers);
        Key(to, QEvent::KeyRelease, key, modifiers);
    }

    // Runs the keys given, each once the menu opened before it is up, and notes which menu is open
    // (with its highlighted command) after each; the last key closes the menus.
    std::vector<std::string> Walk(const std::function<void()>& open, const std::vector<int>& keys)
    {
        std::vector<std::string> seen;
        size_t next = 0;
        // A 10 ms timer polls for the open popup. Each tick with a menu up records "objectName:
        // highlighted command", or "-" when none is highlighted, and then sends the next key to
        // that menu. A tick with no popup, or with no keys left, does nothing.
        QTimer step;
        step.setInterval(10);
        QObject::connect(&step, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || next >= keys.size())
                return;
            seen.push_back(menu->objectName().toStdString() + ": "
                           + (menu->activeAction() ? menu->activeAction()->text().toStdString() : "-"));
            Press(menu, keys[next++]);
        });
        step.start();
        // open runs after the timer starts, so the first menu it opens is caught on a later tick.
        open();
        QElapsedTimer clock;
        clock.start();
        // Waits until every key has been sent, giving up after 5 seconds; if a menu never opens,
        // seen stays short and the comparison fails instead of hanging.
        while (next < keys.size() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        Settle();
        return seen;
    }

    TTBToolbar* bar = new TTBToolbar(&window);
    QLineEdit* focus = new QLineEdit(&window);
};

TEST_F(MenuKeys, F10OpensTheFirstMenuAndTheArrowsGoToItsNeighbours)
{
    window.setCentralWidget(focus);
    focus->setFocus();
    // Trace: F10 opens File. Right goes to Edit, then Help, then wraps round to File; Left wraps
    // back to Help; Escape closes the menus. That gives five entries, each with the first command
    // highlighted.
    const auto seen = Walk([this] { Press(focus, Qt::Key_F10); },
                           {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Escape});
    EXPECT_EQ(seen, (std::vector<std::string>{"File: File first", "Edit: Edit first", "Help: Help first",
                                              "File: File first", "Help: Help first"}));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(MenuKeys, AltAloneOpensTheFirstMenuAndAltWithAKeyDoesNot)
{
    window.setCentralWidget(focus);
    focus->setFocus();
    // Alt with another key is a shortcut of its own, not the way into the menus.
    Key(focus, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    Press(focus, Qt::Key_X, Qt::AltModifier);
    Key(focus, QEvent::KeyRelease, Qt::Key_Alt);
    Settle();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    const auto seen = Walk(
        [this] {
            // Alt pressed and released on its own opens File; the single Escape closes it again.
            Key(focus, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
            Key(focus, QEvent::KeyRelease, Qt::Key_Alt);
        },
        {Qt::Key_Escape});
    EXPECT_EQ(seen, (std::vector<std::string>{"File: File first"}));
}

TEST_F(MenuKeys, NotWhileAnotherWindowIsActive)
{
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    Settle();
    // F10 goes to the active other window; the menu bar's window is not active, so no popup opens.
    Press(&other, Qt::Key_F10);
    Settle();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

} // namespace
