#pragma once
// A program's version resource: its strings are compiled in by each program's build.
#include <QString>

namespace platform {

struct VersionInfo {
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString OriginalFilename;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    QString PrivateBuild;
    int FixedVersion[4] = {0, 0, 0, 0};

    // FileVersion, or the fixed version as "%d.%d.%d.%d" when that string is empty.
    QString VersionText() const;
};

// Defined once by each program (the main program and the updater each link their own).
const VersionInfo& ThisProgramVersion();

} // namespace platform
