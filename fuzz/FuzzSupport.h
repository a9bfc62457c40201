#pragma once
// Shared by the fuzz targets: bytes to Qt types, a private folder for file round trips, and a
// check that aborts (so libFuzzer keeps the input) with a readable reason.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

// Each target works in its own temp folder, made once per process.
inline void enterScratchFolder()
{
    static const bool done = [] {
        const QString path = QDir::tempPath()
                             + QStringLiteral("/snippary-fuzz-%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(path);
        return QDir::setCurrent(path);
    }();
    (void)done;
}

} // namespace fuzz
