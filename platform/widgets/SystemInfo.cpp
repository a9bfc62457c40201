/*
 * Builds QuerySystemFacts' answer from this machine unless a responder set through
 * seams::setSystemFactsResponder answers instead. Kernel name and release come from uname, the
 * system name from os-release (the /etc copy, or the /usr/lib one when that gives nothing), memory
 * from /proc/meminfo with sysinfo as fallback, and the display from the screens.
 */
#include "SystemInfo.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace platform {

namespace {
seams::SystemFactsResponder g_facts;

// An unreadable file gives an empty array, and at most 1 MiB (1 << 20 bytes) is read.
QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(1 << 20);
}

MemoryStatus memoryFromSysinfo()
{
    struct sysinfo info {};
    // A zero total returns default facts rather than dividing by zero below.
    if (sysinfo(&info) != 0 || info.totalram == 0)
        return {};
    const quint64 unit = info.mem_unit ? info.mem_unit : 1;
    const quint64 total = quint64(info.totalram) * unit;
    const quint64 free = (quint64(info.freeram) + quint64(info.bufferram)) * unit;
    MemoryStatus m;
    m.TotalPhys = total;
    // A rounded percentage in use: with total 1000 and free 333, used is 667 and (66700 + 500) /
    // 1000 gives 67; free is clamped to total so used never wraps.
    m.MemoryLoad = quint32(((total - std::min(free, total)) * 100 + total / 2) / total);
    return m;
}
} // namespace

namespace seams {
void setSystemFactsResponder(SystemFactsResponder responder)
{
    g_facts = std::move(responder);
}
} // namespace seams

SystemFacts QuerySystemFacts(const QWidget* surface)
{
    if (g_facts)
        return g_facts();
    SystemFacts facts;

    struct utsname names {};
    if (uname(&names) == 0)
        facts.Version = kernelVersion(QString::fromLocal8Bit(names.sysname), QString::fromLocal8Bit(names.release));
    QByteArray osRelease = readSmallFile(QStringLiteral("/etc/os-release"));
    if (osRelease.isEmpty())
        osRelease = readSmallFile(QStringLiteral("/usr/lib/os-release"));
    facts.Version.SystemName = osReleaseName(osRelease);

    facts.Memory = memoryFromMeminfo(readSmallFile(QStringLiteral("/proc/meminfo"))).value_or(memoryFromSysinfo());

    // Width and height always come from the primary screen in device pixels, depth from the
    // surface's screen; with no screen these fields keep their defaults.
    const QScreen* screen = surface && surface->screen() ? surface->screen() : QGuiApplication::primaryScreen();
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        const QSize size = primary->geometry().size() * primary->devicePixelRatio();
        facts.Display.Width = size.width();
        facts.Display.Height = size.height();
    }
    if (screen) {
        facts.Display.BitsPixel = screen->depth();
        // Only displays of 8 bits or fewer work through a palette.
        facts.Display.RasterCaps = screen->depth() <= 8 ? RC_PALETTE : 0;
    }
    return facts;
}

} // namespace platform
