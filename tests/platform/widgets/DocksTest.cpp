// Docking a real, shown main window: bars placed by dock, row and position come back where they
// are, also after they were moved or floated.
#include "Docks.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using platform::TTBDock;
using platform::TTBToolbar;

namespace {

class Docking : public testing::Test {
protected:
    Docking()
    {
        window.setCentralWidget(new QTextEdit(&window));
        window.resize(640, 480);
        top = new TTBDock(&window, Qt::TopToolBarArea, "DockTop");
        bottom = new TTBDock(&window, Qt::BottomToolBarArea, "DockBottom");
        left = new TTBDock(&window, Qt::LeftToolBarArea, "DockLeft");
        right = new TTBDock(&window, Qt::RightToolBarArea, "DockRight");
        menu = MakeBar("Menu", 3);
        tools = MakeBar("Tools", 6);
    }

    TTBToolbar* MakeBar(const char* name, int buttons)
    {
        auto* bar = new TTBToolbar(&window);
        bar->setObjectName(name);
        for (int i = 0; i < buttons; ++i)
            bar->addAction(QStringLiteral("%1 %2").arg(name).arg(i));
        window.addToolBar(Qt::TopToolBarArea, bar);
        return bar;
    }

    void Place(TTBToolbar* bar, TTBDock* dock, int row, int pos = -1)
    {
        bar->SetDockRow(row);
        bar->SetDockPos(pos);
        bar->SetCurrentDock(dock);
    }

    void Show()
    {
        window.show();
        QCoreApplication::processEvents();
    }

    // The usual start: Menu on row 0 and Tools on row 1 of the top dock.
    void ShowMenuAboveTools()
    {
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
    EXPECT_LT(menu->geometry().bottom(), tools->geometry().top()) << "row 0 above row 1";
    // Bars nobody moved read back exactly as placed.
    EXPECT_EQ(menu->DockRow(), 0);
    EXPECT_EQ(tools->DockRow(), 1);
    EXPECT_EQ(menu->DockPos(), -1);
    EXPECT_EQ(tools->DockPos(), -1);
}

TEST_F(Docking, RowsAreLinesInEveryDockInRowOrder)
{
    for (TTBDock* dock : {top, bottom, left, right}) {
        Place(tools, dock, 0);
        Place(menu, dock, 1);
        Show();
        ASSERT_EQ(tools->CurrentDock(), dock);
        ASSERT_EQ(menu->CurrentDock(), dock);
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
    EXPECT_EQ(window.toolBarArea(menu), Qt::BottomToolBarArea);
    EXPECT_EQ(window.toolBarArea(tools), Qt::LeftToolBarArea);
    EXPECT_EQ(menu->CurrentDock(), bottom);
    EXPECT_EQ(tools->CurrentDock(), left);
    EXPECT_EQ(tools->orientation(), Qt::Vertical);
    EXPECT_EQ(tools->DockRow(), 1);
    EXPECT_EQ(menu->DockRow(), 0);
}

TEST_F(Docking, AMovedBarReadsWhereItIsAndIsPlacedThereAgain)
{
    ShowMenuAboveTools();
    // The user drags Tools up into the menu's line.
    window.removeToolBarBreak(tools);
    QCoreApplication::processEvents();
    ASSERT_EQ(menu->y(), tools->y());
    EXPECT_EQ(tools->DockRow(), 0);
    EXPECT_EQ(menu->DockRow(), 0);
    const int toolsPos = tools->DockPos();
    EXPECT_GT(toolsPos, menu->DockPos());
    EXPECT_EQ(toolsPos, tools->x());

    // The next start places the bars from what was read back: one line, Menu first.
    QMainWindow again;
    again.setCentralWidget(new QTextEdit(&again));
    again.resize(640, 480);
    TTBDock againTop(&again, Qt::TopToolBarArea, "DockTop");
    auto* menu2 = new TTBToolbar(&again);
    auto* tools2 = new TTBToolbar(&again);
    menu2->addAction("m");
    tools2->addAction("t");
    tools2->SetDockRow(tools->DockRow());
    tools2->SetDockPos(toolsPos);
    tools2->SetCurrentDock(&againTop);
    menu2->SetDockRow(menu->DockRow());
    menu2->SetDockPos(menu->DockPos());
    menu2->SetCurrentDock(&againTop);
    again.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(menu2->y(), tools2->y());
    EXPECT_LT(menu2->x(), tools2->x());
}

TEST_F(Docking, AHiddenBarKeepsTheRowItWasMovedTo)
{
    ShowMenuAboveTools();
    window.removeToolBarBreak(tools);
    QCoreApplication::processEvents();
    const int pos = tools->DockPos();
    tools->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(tools->DockRow(), 0);
    EXPECT_EQ(tools->DockPos(), pos);
}

TEST_F(Docking, AFloatingBarIsInNoDockAndDocksAgain)
{
    ShowMenuAboveTools();
    tools->SetFloating(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(tools->isFloating());
    EXPECT_EQ(tools->CurrentDock(), nullptr);
    EXPECT_EQ(menu->CurrentDock(), top);
    EXPECT_EQ(tools->DockRow(), 1);

    Place(tools, right, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tools->isFloating());
    EXPECT_EQ(tools->CurrentDock(), right);
    EXPECT_EQ(window.toolBarArea(tools), Qt::RightToolBarArea);
    EXPECT_TRUE(tools->isVisible());
}

TEST_F(Docking, AHiddenBarStaysHiddenWhenItsDockIsRearranged)
{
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
        ASSERT_TRUE(bar->isWindow());
        QWidget* caption = Caption(bar);
        ASSERT_NE(caption, nullptr);
        EXPECT_TRUE(caption->isVisible());
        EXPECT_EQ(Title(bar)->text(), bar->windowTitle());
        EXPECT_EQ(caption->geometry().top(), 0);
        EXPECT_EQ(caption->width(), bar->width());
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
    EXPECT_FALSE(Caption(tools)->isVisible()) << "docked: no caption";
    bool hiddenSeen = false;
    QObject::connect(tools->toggleViewAction(), &QAction::toggled, &window, [&](bool on) { hiddenSeen = !on; });

    Float(tools);
    ExpectHeadedByCaption(tools);
    EXPECT_EQ(Title(tools)->text(), "Tools");
    ASSERT_TRUE(CloseButton(tools)->isVisible());
    EXPECT_TRUE(Caption(tools)->geometry().contains(CloseButton(tools)->geometry()));

    tools->setWindowTitle("Renamed");
    EXPECT_EQ(Title(tools)->text(), "Renamed");

    CloseButton(tools)->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tools->isVisible());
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
    EXPECT_EQ(tools->orientation(), Qt::Horizontal);
    ExpectHeadedByCaption(tools);
    EXPECT_TRUE(tools->rect().contains(CloseButton(tools)->geometry().translated(Caption(tools)->pos())));
    EXPECT_GE(Title(tools)->width(), Title(tools)->sizeHint().width());

    Place(tools, left, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(tools->orientation(), Qt::Vertical);
    EXPECT_FALSE(Caption(tools)->isVisible());
}

TEST_F(FloatingCaption, ABarThatCannotBeHiddenHasNoCloseButton)
{
    menu->setWindowTitle("Main Menu");
    menu->SetCloseButton(false);
    ShowMenuAboveTools();
    Float(menu);
    ExpectHeadedByCaption(menu);
    EXPECT_EQ(Title(menu)->text(), "Main Menu");
    EXPECT_FALSE(CloseButton(menu)->isVisible());

    // Nor does the window manager's close hide it.
    QCloseEvent close;
    QCoreApplication::sendEvent(menu, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(FloatingCaption, DraggingTheCaptionMovesTheBar)
{
    ShowMenuAboveTools();
    Float(tools);
    const QPoint before = tools->pos();
    QWidget* caption = Caption(tools);
    const QPoint grip(caption->width() / 3, caption->height() / 2);
    const auto send = [caption](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, caption->mapToGlobal(at), Qt::LeftButton, held, {});
        QCoreApplication::sendEvent(caption, &event);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(QEvent::MouseMove, grip + QPoint(20, 10), Qt::LeftButton);
    // The caption moved with the bar: the pointer is read on the screen, not in the caption.
    send(QEvent::MouseMove, grip + QPoint(20, 15), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grip + QPoint(20, 15), Qt::NoButton);
    EXPECT_EQ(tools->pos(), before + QPoint(40, 25));
}

} // namespace
