// Starting programs through the shell: a program starts, anything else starts nothing.
#include "CoreSeams.h"
#include "WorkDir.h"

#include "Shell.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
bool appearsWithin(const QString& path, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path) && timer.elapsed() < ms)
        QThread::msleep(20);
    return QFile::exists(path);
}
} // namespace

TEST(Shell, StartsOnlyAProgramAndNeverOpensOneAsADocument)
{
    testsupport::TempWorkDir dir;
    // The real shell this time; the strict default comes back at the end.
    platform::seams::setShellResponder(nullptr);
    struct Restore {
        ~Restore() { testsupport::StrictCoreSeamsEnvironment::installStrictDefaults(); }
    } restore;
    // A desktop opener that leaves a mark, found first on the path.
    dir.write(QStringLiteral("bin/xdg-open"), "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/../opened.txt\"\n");
    ASSERT_EQ(::chmod(QFile::encodeName(dir.file(QStringLiteral("bin/xdg-open"))).constData(), 0755), 0);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.file(QStringLiteral("bin"))) + ':' + oldPath);
    // Renamed into place once written, so the file never shows before its line does.
    const QByteArray script = "#!/bin/sh\necho \"$@\" > ran.tmp && mv ran.tmp ran.txt\n";

    const struct {
        const char* name;
        mode_t mode; // 0: no such file
        bool starts;
    } cases[] = {{"update.exe", 0644, false}, {"missing.exe", 0, false}, {"runs.exe", 0755, true}};
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        if (c.mode) {
            dir.write(name, script);
            ASSERT_EQ(::chmod(QFile::encodeName(dir.file(name)).constData(), c.mode), 0);
        }
        EXPECT_EQ(platform::ShellExecute(nullptr, name, QStringLiteral("1 \"a b\"")), c.starts) << c.name;
        EXPECT_EQ(appearsWithin(dir.file(QStringLiteral("ran.txt")), c.starts ? 5000 : 300), c.starts) << c.name;
        if (c.starts) {
            EXPECT_EQ(dir.read(QStringLiteral("ran.txt")), QByteArray("1 a b\n"));
        }
        QFile::remove(dir.file(QStringLiteral("ran.txt")));
    }
    EXPECT_FALSE(appearsWithin(dir.file(QStringLiteral("opened.txt")), 500))
        << "opened as a document: " << dir.read(QStringLiteral("opened.txt")).toStdString();
    qputenv("PATH", oldPath);
}
