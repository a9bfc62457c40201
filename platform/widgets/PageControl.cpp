#include "PageControl.h"

#include <QTabBar>

namespace platform {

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

} // namespace platform
