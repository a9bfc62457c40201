#pragma once
// Page-control properties Qt's tab widget lacks: hot tracking (a tab lights up under the pointer).
#include <QTabWidget>

namespace platform {

void SetHotTrack(QTabWidget* pages, bool on);
bool HotTrack(const QTabWidget* pages);

} // namespace platform
