#pragma once
// What the operating system tells about itself and its memory, in the shape the feedback report
// asks for, and the readers of the texts Linux gives for it: they need no window, so the report's
// text can be built and tried anywhere. Memory is counted in 64 bits; no Windows name is claimed.
#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

struct OsVersionInfo {
    quint32 MajorVersion = 0;
    quint32 MinorVersion = 0;
    quint32 BuildNumber = 0;
    // Windows' platform identifiers (0 Win32s, 1 Windows 9x, 2 NT); other systems have none.
    std::optional<quint32> WindowsPlatformId;
    // Where there is no Windows identifier: the kernel's name, e.g. "Linux".
    QString PlatformName;
    // Windows: the service-pack text. Linux: the kernel's whole release text.
    QString CSDVersion;
    // The distribution's name (os-release PRETTY_NAME, else NAME); empty when unknown.
    QString SystemName;
};

struct MemoryStatus {
    quint32 MemoryLoad = 0; // per cent in use
    quint64 TotalPhys = 0;  // bytes
};

constexpr int RC_PALETTE = 0x100;

struct DisplayCaps {
    int Width = 0;
    int Height = 0;
    int BitsPixel = 0;
    int Planes = 1;
    int RasterCaps = 0;
};

struct SystemFacts {
    OsVersionInfo Version;
    MemoryStatus Memory;
    DisplayCaps Display;
};

// The pieces, from the texts the system gives, so they can be tried on any machine's texts.
OsVersionInfo kernelVersion(const QString& sysname, const QString& release);
QString osReleaseName(const QByteArray& osRelease);
// From /proc/meminfo: total and the part not available to new programs.
std::optional<MemoryStatus> memoryFromMeminfo(const QByteArray& meminfo);

} // namespace platform
