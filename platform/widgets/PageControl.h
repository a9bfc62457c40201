#pragma once
// Page-control properties Qt's tab widget lacks: hot tracking (a tab lights up under the pointer),
// and captions that always show whole.
#include <QTabWidget>

namespace platform {

void SetHotTrack(QTabWidget* pages, bool on);
bool HotTrack(const QTabWidget* pages);

// Tab captions are never cut: the tabs are drawn a little tighter than the style's, the control is
// kept at least as wide as its tabs on one line (as far as the widgets around it let it grow), and
// past that the tabs scroll. Follows later changes of the tabs, their position and the font.
void KeepCaptionsWhole(QTabWidget* pages);

} // namespace platform
