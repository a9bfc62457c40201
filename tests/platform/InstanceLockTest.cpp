// The lock that keeps one program per folder: on the folder itself, so it needs no new file there.
#include "WorkDir.h"

#include "InstanceLock.h"

#include <QDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

using platform::InstanceLock;
using testsupport::RefusingFolder;
using testsupport::TempWorkDir;

namespace {

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

class LockedFolder : public testing::Test {
protected:
    TempWorkDir dir;
    QString folder = dir.file(QStringLiteral("data"));
    QString lockFile = dir.file(QStringLiteral("data/snippary.lock"));

    void SetUp() override { dir.mkdir(QStringLiteral("data")); }

    // Two holders, as two programs started in the folder would be: the second sees the first,
    // nothing is made in the folder for it, and once the first lets go the lock can be had again.
    void ExpectOneHolder(const char* where)
    {
        {
            const InstanceLock first(folder, lockFile);
            ASSERT_TRUE(first.Held()) << where << ": " << first.ErrorString().toStdString();
            const InstanceLock second(folder, lockFile);
            EXPECT_TRUE(second.HeldElsewhere()) << where;
            EXPECT_FALSE(second.Held()) << where;
            EXPECT_EQ(Entries(folder), QStringList()) << where;
        }
        EXPECT_TRUE(InstanceLock(folder, lockFile).Held()) << where;
    }
};

} // namespace

TEST_F(LockedFolder, OneHolderInAFolderThatTakesNewFilesAndInOneThatTakesNone)
{
    ExpectOneHolder("a folder that takes new files");
    const RefusingFolder refusing(folder);
    if (!refusing.ok())
        GTEST_SKIP() << "cannot make a folder refuse new files here";
    ExpectOneHolder("a folder that takes no new files");
}

// Another process holds it until it is killed, as by a crash; what it held keeps no one out then.
TEST_F(LockedFolder, ALockHeldByAKilledProcessIsTakenOver)
{
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(told[0]);
        alarm(60); // never outlives a parent that failed
        const InstanceLock lock(folder, lockFile);
        const char held = lock.Held() ? '1' : '0';
        if (write(told[1], &held, 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    close(told[1]);
    char held = 0;
    const bool heard = read(told[0], &held, 1) == 1;
    close(told[0]);
    const bool seen = InstanceLock(folder, lockFile).HeldElsewhere();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(heard && held == '1') << "the other process took no lock";
    EXPECT_TRUE(seen);
    EXPECT_TRUE(InstanceLock(folder, lockFile).Held());
}

// A start that waits for another to end (the settings restart) gets the lock once the holder lets
// go within the wait, and sees the holder when it does not.
TEST_F(LockedFolder, AWaitingLockGetsItWhenTheHolderLetsGo)
{
    auto first = std::make_unique<InstanceLock>(folder, lockFile);
    ASSERT_TRUE(first->Held());
    EXPECT_TRUE(InstanceLock(folder, lockFile, 100).HeldElsewhere());
    std::thread release([&first] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        first.reset();
    });
    const InstanceLock second(folder, lockFile, 10000);
    release.join();
    EXPECT_TRUE(second.Held());
}

// Where the folder or file cannot be locked (here: it is not there) the lock file stands in, also
// against a second holder; where that cannot be made either, the lock says why and is not held.
TEST_F(LockedFolder, WhereTheTargetCannotBeLockedTheLockFileStandsIn)
{
    const QString missing = dir.file(QStringLiteral("data/gone"));
    {
        const InstanceLock first(missing, lockFile);
        ASSERT_TRUE(first.Held());
        EXPECT_TRUE(dir.exists(QStringLiteral("data/snippary.lock")));
        EXPECT_TRUE(InstanceLock(missing, lockFile).HeldElsewhere());
    }
    EXPECT_FALSE(dir.exists(QStringLiteral("data/snippary.lock")));

    const InstanceLock none(missing, dir.file(QStringLiteral("data/gone/snippary.lock")));
    EXPECT_FALSE(none.Held());
    EXPECT_FALSE(none.HeldElsewhere());
    EXPECT_EQ(none.ErrorString(), QString::fromLocal8Bit(strerror(ENOENT)));
}
