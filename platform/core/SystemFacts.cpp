/*
 * Reads the texts Linux gives about itself into the report's structures: the kernel's name and
 * release, the os-release file, and /proc/meminfo. Each function takes the raw text and returns
 * plain values without touching any file, so it works on text captured anywhere.
 */
#include "SystemFacts.h"

#include <QList>
#include <QRegularExpression>
#include <algorithm>

namespace platform {

OsVersionInfo kernelVersion(const QString& sysname, const QString& release)
{
    OsVersionInfo v;
    v.PlatformName = sysname;
    v.CSDVersion = release;
    // "6.1.0-13-amd64": the leading numbers are major, minor and build.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = numbers.match(release);
    // Missing groups capture as empty text, which toUInt turns into 0: "5" gives 5.0.0, and a
    // release that does not start with a digit leaves all three numbers 0.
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
        // Skips blank lines, lines without '=', and lines whose key is empty.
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
    // PRETTY_NAME is preferred over NAME; a repeated key keeps its last value.
    return pretty.isEmpty() ? name : pretty;
}

std::optional<MemoryStatus> memoryFromMeminfo(const QByteArray& meminfo)
{
    std::optional<quint64> total, available;
    quint64 freeish = 0;
    bool haveFree = false;
    for (const QByteArray& line : meminfo.split('\n')) {
        // simplified collapses runs of blanks, so "MemTotal:   16 kB" splits into a name, a number
        // and a unit.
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
    // Capping spare at total keeps the load from going below zero; with neither source, spare is 0
    // and the load is 100.
    const quint64 spare = std::min(available ? *available : (haveFree ? freeish : 0), *total);
    MemoryStatus m;
    m.TotalPhys = *total * 1024;
    // Rounded to the nearest per cent: a total of 1000 with 333 spare gives (66700 + 500) / 1000 =
    // 67.
    m.MemoryLoad = quint32(((*total - spare) * 100 + *total / 2) / *total);
    return m;
}

} // namespace platform
