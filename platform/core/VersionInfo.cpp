/*
 * Gives FileVersion when it is set, else the four fixed numbers as dotted text, such as 1.2.0.7.
 */
#include "VersionInfo.h"

namespace platform {

QString VersionInfo::VersionText() const
{
    if (!FileVersion.isEmpty())
        return FileVersion;
    return QStringLiteral("%1.%2.%3.%4")
        .arg(FixedVersion[0])
        .arg(FixedVersion[1])
        .arg(FixedVersion[2])
        .arg(FixedVersion[3]);
}

} // namespace platform
