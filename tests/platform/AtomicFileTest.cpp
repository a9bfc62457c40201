#include "FileSizeLimit.h"
#include "WorkDir.h"

#include "AtomicFile.h"
#include "Exceptions.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using testsupport::RefusingFolder;
using testsupport::TempWorkDir;

namespace {

// The step the hook fails, the errno it fails with, and after how many passes it starts.
AtomicFile::Step g_step;
int g_error = 0;
int g_passes = 0;

int FailStep(AtomicFile::Step step)
{
    if (step != g_step)
        return 0;
    return g_passes-- > 0 ? 0 : g_error;
}

int KillAtStep(AtomicFile::Step step)
{
    if (step == g_step)
        raise(SIGKILL);
    return 0;
}

class FaultHook {
public:
    FaultHook(AtomicFile::Step step, int error, int passes = 0)
    {
        g_step = step;
        g_error = error;
        g_passes = passes;
        AtomicFile::SetFaultHook(FailStep);
    }
    ~FaultHook() { AtomicFile::SetFaultHook(nullptr); }
};

QByteArray Lines(int n, const char* text = "entry")
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes += text + QByteArray::number(i) + "\r\n";
    return bytes;
}

QStringList AsList(const QByteArray& crlfLines)
{
    QStringList lines = QString::fromUtf8(crlfLines).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// The disk may report a failed write only when the file is flushed or closed, and naming or
// renaming the temporary file may fail too: each failure is reported with the system's reason,
// the old file stays, and no temporary file is left.
TEST(AtomicFile, FailedFlushCloseNameOrRenameKeepsTheOldFileAndGivesTheReason)
{
    const struct {
        const char* name;
        AtomicFile::Step step;
        int error;
    } cases[] = {
        {"flush", AtomicFile::Step::Flush, EIO},   {"flush, disk full", AtomicFile::Step::Flush, ENOSPC},
        {"close", AtomicFile::Step::Close, EIO},   {"naming", AtomicFile::Step::Name, EDQUOT},
        {"rename", AtomicFile::Step::Rename, EIO}, {"write", AtomicFile::Step::Write, ENOSPC},
    };
    TempWorkDir dir;
    const QByteArray old = Lines(3, "old");
    for (const auto& c : cases) {
        dir.write("x.cdb", old);
        const auto writes = {
            std::function<void()>([] { saveStrings("x.cdb", AsList(Lines(5))); }),
            std::function<void()>([] { saveMemoText("x.cdb", AsList(Lines(20000)), true); }),
            std::function<void()>([] { writeFileAtomically("x.cdb", "new"); }),
        };
        for (const auto& write : writes) {
            const FaultHook hook(c.step, c.error);
            try {
                write();
                ADD_FAILURE() << c.name << ": the failed write was reported as success";
            } catch (const EFileError& e) {
                EXPECT_TRUE(e.message().contains("x.cdb")) << c.name;
                EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(strerror(c.error))))
                    << c.name << ": " << e.message().toStdString();
                EXPECT_FALSE(e.message().contains("Unknown error")) << c.name;
            }
            EXPECT_EQ(dir.read("x.cdb"), old) << c.name;
            EXPECT_EQ(FolderEntries(dir.path()), QStringList{"x.cdb"}) << c.name;
        }
    }
    // Without a fault the same writes go through, and a new file gets the usual mode.
    writeFileAtomically("x.cdb", "new");
    EXPECT_EQ(dir.read("x.cdb"), "new");
    writeFileAtomically("fresh.cdb", "new");
    const mode_t mask = umask(0);
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(dir.file("fresh.cdb")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

// Only a folder's refusal of a new file lets the file be written in place, where a crash could
// leave it cut: a full or failing disk, a quota, no file handle left or a read-only file system
// is reported with its reason, and nothing is written.
TEST(AtomicFile, OnlyARefusedTemporaryFileTurnsTheWriteIntoOneInPlace)
{
    const struct {
        int error;
        bool inPlace;
    } cases[] = {
        {EACCES, true}, {EPERM, true}, {ENOSPC, false}, {EIO, false}, {EDQUOT, false}, {EMFILE, false}, {EROFS, false},
    };
    TempWorkDir dir;
    const QByteArray old = Lines(3, "old");
    for (const auto& c : cases) {
        dir.write("x.cdb", old);
        const FaultHook hook(AtomicFile::Step::CreateTemporary, c.error);
        try {
            saveStrings("x.cdb", AsList(Lines(5)));
            EXPECT_TRUE(c.inPlace) << strerror(c.error) << ": written in place";
            EXPECT_EQ(dir.read("x.cdb"), c.inPlace ? Lines(5) : old) << strerror(c.error);
        } catch (const EFileError& e) {
            EXPECT_FALSE(c.inPlace) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("x.cdb")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(strerror(c.error)))) << e.message().toStdString();
            EXPECT_EQ(dir.read("x.cdb"), old) << strerror(c.error);
        }
        EXPECT_EQ(FolderEntries(dir.path()), QStringList{"x.cdb"}) << strerror(c.error);
    }
}

// A replaced file keeps its mode, and a link keeps pointing at the file it named.
TEST(AtomicFile, ReplacedFileKeepsItsModeAndLinks)
{
    TempWorkDir dir;
    dir.write("data/x.lst", "old\r\n");
    ASSERT_EQ(chmod(QFile::encodeName(dir.file("data/x.lst")).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(dir.file("data/x.lst"), dir.file("link.lst")));
    saveStrings("link.lst", {"new"});
    EXPECT_TRUE(QFileInfo(dir.file("link.lst")).isSymLink());
    EXPECT_EQ(dir.read("data/x.lst"), "new\r\n");
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(dir.file("data/x.lst")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FolderEntries(dir.file("data")), QStringList{"x.lst"});
}

// A named pipe where a data file should be is refused at once: nothing opens it (a reader
// would wait for a writer for ever) and it is not replaced.
TEST(AtomicFile, APipeInPlaceOfTheFileIsRefusedWithoutOpeningIt)
{
    TempWorkDir dir;
    const QString fifo = dir.mkfifo("coffers.lst");
    const testsupport::PipeRelease release(fifo);
    const std::function<void()> writes[] = {
        [] { saveStrings("coffers.lst", {"A"}); },
        [] { saveMemoText("coffers.lst", "A\nB"); },
        [] { writeFileAtomically("coffers.lst", "A"); },
    };
    for (const auto& write : writes) {
        try {
            write();
            ADD_FAILURE() << "a pipe was written as a file";
        } catch (const EFileError& e) {
            EXPECT_TRUE(e.message().contains("coffers.lst")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("not a regular file")) << e.message().toStdString();
        }
    }
    EXPECT_FALSE(release.released()) << "the pipe was opened";
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{"coffers.lst"});
}

// A write killed after its temporary file got its name, before the rename, leaves that file; the
// next write of the same file clears it, whether that write changes the file or not.
TEST(AtomicFile, ATemporaryFileLeftByAKilledWriteGoesAtTheNextWrite)
{
    TempWorkDir dir;
    const QByteArray old = Lines(10, "old");
    const QByteArray big = Lines(50000);
    for (const bool sameBytes : {false, true}) {
        dir.write("x.cdb", old);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            g_step = AtomicFile::Step::Rename;
            AtomicFile::SetFaultHook(KillAtStep);
            writeFileAtomically("x.cdb", big);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        const QString temporary = AtomicFile::TemporaryName("x.cdb");
        ASSERT_EQ(FolderEntries(dir.path()), (QStringList{"x.cdb", temporary}));
        EXPECT_EQ(dir.read(temporary), big);
        EXPECT_EQ(dir.read("x.cdb"), old);
        writeFileAtomically("x.cdb", sameBytes ? old : "new");
        EXPECT_EQ(FolderEntries(dir.path()), QStringList{"x.cdb"}) << sameBytes;
        EXPECT_EQ(dir.read("x.cdb"), sameBytes ? old : QByteArray("new"));
    }
}

// In a folder that takes no new files a file that may be written is written in place: shorter,
// longer, in pieces, alike in its first pieces. A new file there still fails with the reason.
TEST(AtomicFile, AFolderThatTakesNoNewFilesIsWrittenInPlace)
{
    TempWorkDir dir;
    dir.write("shared/x.cdb", Lines(100, "old"));
    dir.write("shared/same.cdb", Lines(3));
    const QByteArray many = Lines(30000);
    QByteArray lateChange = many;
    lateChange[lateChange.size() - 3] = 'x';
    dir.write("shared/late.cdb", lateChange);
    const RefusingFolder refusing(dir.file("shared"));
    if (!refusing.ok())
        GTEST_SKIP() << "cannot make a folder refuse new files here";
    const testsupport::FileStamp sameBefore = testsupport::age(dir.file("shared/same.cdb"));

    saveStrings("shared/x.cdb", {"short"});
    EXPECT_EQ(dir.read("shared/x.cdb"), "short\r\n");
    saveMemoText("shared/x.cdb", AsList(many), true);
    EXPECT_EQ(dir.read("shared/x.cdb"), many);
    saveMemoText("shared/late.cdb", AsList(many), true);
    EXPECT_EQ(dir.read("shared/late.cdb"), many);
    saveStrings("shared/same.cdb", AsList(Lines(3)));
    EXPECT_EQ(testsupport::stampOf(dir.file("shared/same.cdb")), sameBefore);
    EXPECT_THROW(saveStrings("shared/new.cdb", {"a"}), EFileError);
    EXPECT_EQ(FolderEntries(dir.file("shared")), (QStringList{"late.cdb", "same.cdb", "x.cdb"}));
}

// A write in place that fails before it has changed a byte leaves the file as it was and says
// only why; one that fails part-way says the file may now be incomplete. Neither is success.
TEST(AtomicFile, AFailedWriteInPlaceIsReportedAndSaysWhetherTheFileChanged)
{
    TempWorkDir dir;
    const QByteArray old = Lines(100, "old");
    dir.write("shared/x.cdb", old);
    const RefusingFolder refusing(dir.file("shared"));
    if (!refusing.ok())
        GTEST_SKIP() << "cannot make a folder refuse new files here";

    // A file-size limit below the new size: known before anything is written.
    const testsupport::LimitedRun run = testsupport::RunWithFileSizeLimit(4096, [](const auto& tell) {
        try {
            writeFileAtomically("shared/x.cdb", Lines(1000));
        } catch (const EFileError& e) {
            tell(e.message().toUtf8());
            return 1;
        }
        return 0;
    });
    const QByteArray& message = run.told;
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 1) << "the write over the limit was not reported";
    EXPECT_TRUE(message.contains("shared/x.cdb")) << message.constData();
    EXPECT_TRUE(message.contains(strerror(EFBIG))) << message.constData();
    EXPECT_FALSE(message.contains("incomplete")) << message.constData();
    EXPECT_EQ(dir.read("shared/x.cdb"), old);

    // A disk that fails after the first piece, or only at the flush.
    for (const auto& [step, passes] : {std::pair{AtomicFile::Step::Write, 1}, std::pair{AtomicFile::Step::Flush, 0}}) {
        const FaultHook hook(step, EIO, passes);
        try {
            saveMemoText("shared/x.cdb", AsList(Lines(30000)), true);
            ADD_FAILURE() << "a failed write in place was reported as success";
        } catch (const EFileError& e) {
            EXPECT_TRUE(e.message().contains("shared/x.cdb")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(strerror(EIO))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("may now be incomplete")) << e.message().toStdString();
        }
    }
}

// The old file's own bytes as part of the new contents: left in place they leave the file as it
// is; moved, they are the bytes the file held before the write, also where it is written in place
// and they are written over; moved onto bytes just like them they change nothing either.
TEST(AtomicFile, OldBytesInTheNewContentsAreTheOnesTheFileHeldBefore)
{
    const QByteArray old = Lines(20000);
    const qint64 size = old.size();
    const QByteArray same(5000, 'a');
    const struct {
        const char* name;
        QByteArray onDisk;
        std::function<void(AtomicFile&)> write;
        QByteArray expected;
    } cases[] = {
        {"all in place", old, [&](AtomicFile& f) { f.WriteOld(0, size); }, old},
        {"in place in two parts", old,
         [&](AtomicFile& f) {
             f.WriteOld(0, 100);
             f.WriteOld(100, size - 100);
         },
         old},
        {"moved later", old,
         [&](AtomicFile& f) {
             f.Write("X");
             f.WriteOld(0, size);
         },
         "X" + old},
        {"moved earlier", old, [&](AtomicFile& f) { f.WriteOld(7, size - 7); }, old.mid(7)},
        {"a piece left out", old,
         [&](AtomicFile& f) {
             f.WriteOld(0, 50);
             f.WriteOld(90000, size - 90000);
         },
         old.left(50) + old.mid(90000)},
        {"in place, then new bytes", old,
         [&](AtomicFile& f) {
             f.WriteOld(0, 1000);
             f.Write("Z");
         },
         old.left(1000) + "Z"},
        {"moved onto bytes like them", same,
         [&](AtomicFile& f) {
             f.Write("a");
             f.WriteOld(0, 4999);
         },
         same},
    };
    TempWorkDir dir;
    dir.write("shared/x.cdb", "");
    const auto run = [&](const char* folder) {
        const QString path = QString(folder) + "x.cdb";
        for (const auto& c : cases) {
            dir.write(path, c.onDisk);
            const testsupport::FileStamp before = testsupport::age(dir.file(path));
            AtomicFile file(path);
            c.write(file);
            file.Commit();
            EXPECT_EQ(dir.read(path), c.expected) << folder << c.name;
            EXPECT_EQ(testsupport::stampOf(dir.file(path)) == before, c.expected == c.onDisk) << folder << c.name;
            EXPECT_EQ(file.Replaced(), c.expected != c.onDisk) << folder << c.name;
        }
    };
    run("");
    const RefusingFolder refusing(dir.file("shared"));
    if (!refusing.ok())
        GTEST_SKIP() << "cannot make a folder refuse new files here";
    run("shared/");
}
