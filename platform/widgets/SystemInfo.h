#pragma once
// This machine's facts for the feedback report: uname, /proc/meminfo (or sysinfo), os-release and
// the screen of a window.
#include "SystemFacts.h"

#include <functional>

class QWidget;

namespace platform {

// This machine now; surface: the window whose screen counts (the primary screen when null).
SystemFacts QuerySystemFacts(const QWidget* surface);

namespace seams {
// While set, answers QuerySystemFacts.
using SystemFactsResponder = std::function<SystemFacts()>;
void setSystemFactsResponder(SystemFactsResponder responder);
} // namespace seams

} // namespace platform
