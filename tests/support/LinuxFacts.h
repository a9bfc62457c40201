#pragma once
// Fixed system facts of a Linux machine, for the report's text and the wizard that builds it.
#include "SystemFacts.h"

namespace testsupport {

inline platform::SystemFacts LinuxFacts()
{
    platform::SystemFacts f;
    f.Version = platform::kernelVersion("Linux", "6.1.0-13-amd64");
    f.Version.SystemName = "Debian GNU/Linux 12 (bookworm)";
    f.Memory = {37, quint64(1) << 30};
    f.Display = {1280, 900, 24, 1, 0};
    return f;
}

} // namespace testsupport
