// The updater's version resource.
#include "VersionInfo.h"

// Returns the same VersionInfo object on every call, so callers may keep the reference for the
// whole run.
const platform::VersionInfo& platform::ThisProgramVersion()
{
    // The lambda runs only once, on the first call, and C++ makes that static initialization
    // thread-safe.
    static const VersionInfo info = [] {
        VersionInfo v;
        v.CompanyName = QStringLiteral("Fenmore Development");
        v.FileDescription = QStringLiteral("Updates programs from Internet");
        v.FileVersion = QStringLiteral("1.1.3.11");
        v.LegalCopyright = QStringLiteral("Copyright \u00A9 2001-2026 Fenmore Development");
        v.OriginalFilename = QStringLiteral("updater.exe");
        v.ProductName = QStringLiteral("Renewly");
        v.ProductVersion = QStringLiteral("1.1.3.11");
        // These four numeric parts must match the FileVersion and ProductVersion strings, here
        // 1.1.3.11.
        v.FixedVersion[0] = 1;
        v.FixedVersion[1] = 1;
        v.FixedVersion[2] = 3;
        v.FixedVersion[3] = 11;
        return v;
    }();
    return info;
}
