#include "PageControl.h"

#include <QEvent>
#include <QProxyStyle>
#include <QTabBar>

#include <algorithm>

namespace platform {

namespace {

// Space around a tab's picture and caption: the common styles leave room for a longer caption
// than a narrow pane has.
constexpr int kTabSpace = 8;

class TightTabStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        return metric == PM_TabBarTabHSpace ? std::min(value, kTabSpace) : value;
    }
};

// Widens the control to its tabs' width on one line, never below the minimum it was given and
// never past what it or the widgets holding it may be.
class CaptionKeeper : public QObject {
public:
    explicit CaptionKeeper(QTabWidget* pages) : QObject(pages), m_pages(pages), m_minimum(pages->minimumWidth())
    {
        pages->installEventFilter(this);
        Fit();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Show:
            if (watched == m_pages)
                Fit();
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Fit()
    {
        const QTabBar* bar = m_pages->tabBar();
        const bool horizontal = m_pages->tabPosition() == QTabWidget::North
                                || m_pages->tabPosition() == QTabWidget::South;
        int wanted = m_minimum;
        if (horizontal) {
            int tabs = bar->sizeHint().width();
            for (const Qt::Corner corner : {Qt::TopLeftCorner, Qt::TopRightCorner})
                if (const QWidget* widget = m_pages->cornerWidget(corner); widget && widget->isVisibleTo(m_pages))
                    tabs += widget->sizeHint().width();
            wanted = std::max(wanted, tabs);
        }
        for (const QWidget* w = m_pages; w; w = w->isWindow() ? nullptr : w->parentWidget())
            wanted = std::min(wanted, w->maximumWidth());
        wanted = std::max(wanted, std::min(m_minimum, m_pages->maximumWidth()));
        if (m_pages->minimumWidth() != wanted)
            m_pages->setMinimumWidth(wanted);
    }

    QTabWidget* m_pages;
    int m_minimum;
};

} // namespace

void SetHotTrack(QTabWidget* pages, bool on)
{
    pages->setProperty("HotTrack", on);
    // The styles draw the hover highlight only for widgets that track hovering.
    pages->tabBar()->setAttribute(Qt::WA_Hover, on);
    pages->tabBar()->update();
}

bool HotTrack(const QTabWidget* pages)
{
    return pages->property("HotTrack").toBool();
}

void KeepCaptionsWhole(QTabWidget* pages)
{
    if (pages->property("KeepCaptionsWhole").toBool())
        return;
    pages->setProperty("KeepCaptionsWhole", true);
    pages->setElideMode(Qt::ElideNone);
    pages->setUsesScrollButtons(true);
    // Owned by the control, so it outlives the tab bar it styles.
    auto* style = new TightTabStyle;
    style->setParent(pages);
    pages->tabBar()->setStyle(style);
    new CaptionKeeper(pages);
}

} // namespace platform
