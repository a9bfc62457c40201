#include "SystemInfo.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace platform {

namespace {
seams::SystemFactsResponder g_facts;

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
    if (sysinfo(&info) != 0 || info.totalram == 0)
        return {};
    const quint64 unit = info.mem_unit ? info.mem_unit : 1;
    const quint64 total = quint64(info.totalram) * unit;
    const quint64 free = (quint64(info.freeram) + quint64(info.bufferram)) * unit;
    MemoryStatus m;
    m.TotalPhys = total;
    m.MemoryLoad = quint32(((total - std::min(free, total)) * 100 + total / 2) / total);
    return m;
}
} // namespace

namespace seams {
void setSystemFactsResponder(SystemFactsResponder responder) { g_facts = std::move(responder); }
} // namespace seams

OsVersionInfo kernelVersion(const QString& sysname, const QString& release)
{
    OsVersionInfo v;
    v.PlatformName = sysname;
    v.CSDVersion = release;
    // "6.1.0-13-amd64": the leading numbers are major, minor and build.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = numbers.match(release);
    if (m.hasMatch()) {
        v.MajorVersion = m.captured(1).toUInt();
        v.MinorVersion = m.captured(2).toUInt();
        v.BuildNumber = m.captured(3).toUInt();
    }
    return v;
}

QString osReleaseName(const QByteArray& osRelease)
{
    QString pretty, name;
    for (const QByteArray& raw : osRelease.split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq);
        QByteArray value = line.mid(eq + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        value.replace("\\\"", "\"").replace("\\\\", "\\");
        if (key == "PRETTY_NAME")
            pretty = QString::fromUtf8(value);
        else if (key == "NAME")
            name = QString::fromUtf8(value);
    }
    return pretty.isEmpty() ? name : pretty;
}

std::optional<MemoryStatus> memoryFromMeminfo(const QByteArray& meminfo)
{
    std::optional<quint64> total, available;
    quint64 freeish = 0;
    bool haveFree = false;
    for (const QByteArray& line : meminfo.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 2)
            continue;
        bool ok = false;
        const quint64 kb = words[1].toULongLong(&ok);
        if (!ok)
            continue;
        if (words[0] == "MemTotal:")
            total = kb;
        else if (words[0] == "MemAvailable:")
            available = kb;
        else if (words[0] == "MemFree:" || words[0] == "Buffers:" || words[0] == "Cached:") {
            freeish += kb;
            haveFree = true;
        }
    }
    if (!total || *total == 0)
        return std::nullopt;
    const quint64 spare = std::min(available ? *available : (haveFree ? freeish : 0), *total);
    MemoryStatus m;
    m.TotalPhys = *total * 1024;
    m.MemoryLoad = quint32(((*total - spare) * 100 + *total / 2) / *total);
    return m;
}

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
