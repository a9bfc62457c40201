// Docking a real, shown main window: bars placed by dock, row and position come back where they
// are, also after they were moved or floated.
#include "Docks.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QTextEdit>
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
