// A page control in a narrow pane shows every tab caption whole, however the pane is sized, the
// tabs placed or the font chosen.
#include "PageControl.h"

#include <QApplication>
#include <QPixmap>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <ostream>

namespace {

struct PaneCase {
    const char* name;
    QTabWidget::TabPosition position;
    int pointSize; // 0: the application's font
    int paneWidth; // asked for; the pane may not go below what its tabs need
};

void PrintTo(const PaneCase& c, std::ostream* os)
{
    *os << c.name;
}

// The left pane as the main window has it: at most 300 wide, its page control at least 160.
class NarrowPane : public testing::Test {
protected:
    NarrowPane()
    {
        pane.setMaximumWidth(300);
        auto* layout = new QVBoxLayout(&pane);
        layout->setContentsMargins(0, 0, 0, 0);
        pages = new QTabWidget(&pane);
        pages->setMinimumWidth(160);
        pages->setIconSize(QSize(16, 16));
        QPixmap picture(16, 16);
        picture.fill(Qt::darkCyan);
        for (const char* caption : {"Coffer Code", "File Browser"})
            pages->addTab(new QWidget, QIcon(picture), caption);
        layout->addWidget(pages);
    }

    // Sizes the pane as a splitter would, once the pending layout has set its limits.
    void Show(int width)
    {
        pane.show();
        for (int pass = 0; pass < 3; ++pass) {
            QApplication::processEvents();
            pane.resize(width, 400);
        }
        QApplication::processEvents();
    }

    // What a tab needs along the bar for its picture and its whole caption.
    static int WholeLength(const QTabBar* bar, int index)
    {
        return bar->fontMetrics().horizontalAdvance(bar->tabText(index)) + bar->iconSize().width()
               + bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    }

    static bool Vertical(const QTabBar* bar)
    {
        return bar->shape() == QTabBar::RoundedWest || bar->shape() == QTabBar::RoundedEast;
    }

    // Each tab as long as its caption needs, and inside the bar once it is the current tab.
    void ExpectCaptionsWhole()
    {
        QTabBar* bar = pages->tabBar();
        EXPECT_EQ(bar->elideMode(), Qt::ElideNone);
        for (int i = 0; i < bar->count(); ++i) {
            SCOPED_TRACE(bar->tabText(i).toStdString());
            pages->setCurrentIndex(i);
            QApplication::processEvents();
            const QRect tab = bar->tabRect(i);
            EXPECT_GE(Vertical(bar) ? tab.height() : tab.width(), WholeLength(bar, i));
            EXPECT_TRUE(bar->rect().contains(tab)) << "tab cut by the bar's end";
        }
    }

    QWidget pane;
    QTabWidget* pages = nullptr;
};

class PaneSizes : public NarrowPane, public testing::WithParamInterface<PaneCase> {};

TEST_P(PaneSizes, CaptionsShowWhole)
{
    const PaneCase& c = GetParam();
    pages->setTabPosition(c.position);
    if (c.pointSize) {
        QFont font = pages->font();
        font.setPointSize(c.pointSize);
        pages->setFont(font);
    }
    platform::KeepCaptionsWhole(pages);
    Show(c.paneWidth);
    ExpectCaptionsWhole();
    EXPECT_LE(pane.width(), 300);
    EXPECT_GE(pages->minimumWidth(), 160);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Tabs, PaneSizes, testing::Values(
    PaneCase{"BottomAtTheDefaultWidth", QTabWidget::South, 0, 200},
    PaneCase{"BottomAtTheNarrowestWidth", QTabWidget::South, 0, 160},
    PaneCase{"TopAtTheNarrowestWidth", QTabWidget::North, 0, 10},
    PaneCase{"LeftAtTheNarrowestWidth", QTabWidget::West, 0, 160},
    PaneCase{"RightAtTheWidestWidth", QTabWidget::East, 0, 300},
    // Wider than the pane may grow: the tabs scroll rather than cut a caption.
    PaneCase{"BottomInALargeFont", QTabWidget::South, 20, 160}),
    [](const testing::TestParamInfo<PaneCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(NarrowPane, TabsBesideThePageNeedNoWiderPane)
{
    pages->setTabPosition(QTabWidget::West);
    platform::KeepCaptionsWhole(pages);
    Show(160);
    EXPECT_EQ(pages->minimumWidth(), 160);
    EXPECT_EQ(pane.width(), 160);
}

TEST_F(NarrowPane, FollowsLaterChangesOfTabsPositionAndFont)
{
    pages->setTabPosition(QTabWidget::West);
    platform::KeepCaptionsWhole(pages);
    Show(160);

    pages->setTabPosition(QTabWidget::South);
    Show(160);
    ExpectCaptionsWhole();
    const int bottom = pane.width();
    EXPECT_GT(bottom, 160);

    QFont font = pages->font();
    font.setPointSize(font.pointSize() + 2);
    pages->setFont(font);
    Show(160);
    ExpectCaptionsWhole();
    const int larger = pane.width();
    EXPECT_GT(larger, bottom);

    pages->removeTab(1);
    Show(160);
    ExpectCaptionsWhole();
    EXPECT_LT(pane.width(), larger);
}

} // namespace
