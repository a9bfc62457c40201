/*
 * Tests the platform file helpers: splitting path names and extensions, folder and file
 * operations, Windows-style command-line splitting, opening only regular files, backslashes as
 * plain name characters, and names whose bytes are not UTF-8. Most tests run inside a
 * testsupport::TempWorkDir, where relative paths in the calls name the same files as the dir
 * helpers. The backslash test switches the shell seam to the real shell and reinstalls the strict
 * defaults before its last check.
 */
#include "CoreSeams.h"
#include "RawFile.h"
#include "WorkDir.h"

#include "Files.h"
#include "Exceptions.h"
#include "Shell.h"
#include "TextFile.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

using namespace platform;

TEST(Files, PathNamesAndExtensions)
{
    // changeFileExt replaces only the extension of the last component, so the dot in "my.dir" is
    // left alone, and a name with no extension has the new text appended.
    EXPECT_EQ(changeFileExt("/opt/prog.exe", "~.tmp"), "/opt/prog~.tmp");
    EXPECT_EQ(changeFileExt("/opt/my.dir/prog", "~.tmp"), "/opt/my.dir/prog~.tmp");
    EXPECT_EQ(changeFileExt("/opt/snippary", ".ini"), "/opt/snippary.ini");
    // A backslash counts as a separator for extractFileName here.
    EXPECT_EQ(extractFileName("coffers\\A\\t.cci"), "t.cci");
    // extractFileExt takes only the part from the last dot of the last component: empty for "c",
    // and ".gz" rather than ".tar.gz".
    EXPECT_EQ(extractFileExt("/a.b/c"), "");
    EXPECT_EQ(extractFileExt("x.tar.gz"), ".gz");
}

TEST(Files, FolderOperations)
{
    testsupport::TempWorkDir dir;
    EXPECT_TRUE(createDir("coffers"));
    // An existing folder gives false, not success.
    EXPECT_FALSE(createDir("coffers")); // already there
    EXPECT_TRUE(directoryExists("coffers"));
    dir.write("coffers/A/one.cci", "1");
    dir.write("coffers/A/two.cci", "2");
    dir.mkdir("coffers/A/sub");
    // Only files are listed, so the subfolder "sub" is left out; the comparison also fixes the
    // order.
    EXPECT_EQ(listFiles("coffers/A"), (QStringList{"one.cci", "two.cci"}));
    EXPECT_TRUE(fileExists("coffers/A/one.cci"));
    // fileExists is false for a folder.
    EXPECT_FALSE(fileExists("coffers/A/sub"));
    EXPECT_FALSE(removeDir("coffers/A")); // not empty
    EXPECT_TRUE(renameFile("coffers/A/one.cci", "coffers/A/uno.cci"));
    // The refused rename leaves uno.cci in place, which the delete that follows proves.
    EXPECT_FALSE(renameFile("coffers/A/uno.cci", "coffers/A/two.cci")); // never replaces
    EXPECT_TRUE(deleteFile("coffers/A/uno.cci"));
    // Deleting a file that is gone returns false.
    EXPECT_FALSE(deleteFile("coffers/A/uno.cci"));
    // A file marked read-only is not deleted, whoever runs the program.
    dir.makeReadOnly("coffers/A/two.cci");
    EXPECT_FALSE(deleteFile("coffers/A/two.cci"));
    EXPECT_TRUE(fileExists("coffers/A/two.cci"));
}

TEST(Shell, SplitsParametersByWindowsRules)
{
    // Quotes group spaces, and runs of blanks separate arguments. A quoted empty string gives one
    // empty argument. Backslashes before a quote are halved, and an odd one makes the quote
    // literal. Backslashes elsewhere stay as they are, and an empty string gives no arguments.
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"1 \"/home/a b/snippary\"", {"1", "/home/a b/snippary"}},
        {"  a   b ", {"a", "b"}},
        {"\"\"", {""}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"a\\\"b", {"a\"b"}},
        {"C:\\dir\\x", {"C:\\dir\\x"}},
        {"", {}},
    };
    for (const auto& [params, args] : cases)
        EXPECT_EQ(SplitCommandLine(params), args) << params.toStdString();
}

TEST(Files, OnlyRegularFilesAreOpenedAndNothingWaitsOnAPipe)
{
    testsupport::TempWorkDir dir;
    dir.write("plain.txt", "text");
    dir.mkdir("folder");
    const QString fifo = dir.mkfifo("pipe.txt");
    const testsupport::PipeRelease release(fifo);
    // Only the regular file opens. isRegularFile agrees in every case, and reason is filled
    // exactly when the open fails.
    const struct {
        const char* path;
        bool opens;
    } cases[] = {{"plain.txt", true}, {"pipe.txt", false}, {"/dev/zero", false}, {"folder", false}, {"missing", false}};
    for (const auto& c : cases) {
        QFile file;
        QString reason;
        EXPECT_EQ(openRegularFile(file, c.path, reason), c.opens) << c.path;
        EXPECT_EQ(isRegularFile(c.path), c.opens) << c.path;
        EXPECT_EQ(reason.isEmpty(), c.opens) << c.path;
        if (c.opens) {
            EXPECT_EQ(file.readAll(), "text");
        }
    }
    // readTextFile on the FIFO must fail with EFileError instead of waiting for a writer.
    EXPECT_THROW(readTextFile("pipe.txt"), EFileError);
}

// On this platform '\' is a character of a name like any other: a file or folder so named is the
// one every operation reaches, never a path through folders split at it.
TEST(Files, ABackslashInANameIsPartOfTheName)
{
    testsupport::TempWorkDir dir;
    dir.mkdir("a\\b");
    // This names the file "x\y.txt" inside the folder "a\b".
    const QString file = dir.file("a\\b/x\\y.txt");
    saveStrings(file, {"one"});
    // saveStrings ends each line with CR LF.
    EXPECT_EQ(dir.read("a\\b/x\\y.txt"), "one\r\n");
    EXPECT_TRUE(fileExists(file));
    EXPECT_TRUE(isRegularFile(file));
    EXPECT_EQ(loadStrings(file), QStringList{"one"});
    EXPECT_EQ(listFiles(dir.file("a\\b")), QStringList{"x\\y.txt"});
    EXPECT_TRUE(renameFile(file, dir.file("a\\b/z\\w.txt")));
    EXPECT_TRUE(deleteFile(dir.file("a\\b/z\\w.txt")));
    EXPECT_TRUE(createDir(dir.file("c\\d")));
    EXPECT_TRUE(directoryExists(dir.file("c\\d")));
    EXPECT_TRUE(removeDir(dir.file("c\\d")));
    // No folder "a" or "c" and no "a\b/x" was made, so no operation split a name at its backslash.
    EXPECT_FALSE(dir.exists("a") || dir.exists("c") || dir.exists("a\\b/x"));

    // A program in such a folder is the one started (the real shell, not the tests' stand-in).
    platform::seams::setShellResponder(nullptr);
    // The script touches its first argument, so "started" appears only if this very program ran.
    dir.write("a\\b/prog", "#!/bin/sh\ntouch \"$1\"\n");
    QFile::setPermissions(dir.file("a\\b/prog"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(ShellExecute(nullptr, dir.file("a\\b/prog"), dir.file("started")));
    // Polls up to 500 times at 10 ms, about five seconds, because the file may appear after
    // ShellExecute returns.
    for (int i = 0; i < 500 && !dir.exists("started"); ++i)
        QThread::msleep(10);
    testsupport::StrictCoreSeamsEnvironment::installStrictDefaults();
    EXPECT_TRUE(dir.exists("started"));
}

TEST(Files, NamesThatAreNotUtf8KeepTheirBytes)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QString readable;
    };
    const Case cases[] = {
        {"ASCII", "plain.c", QStringLiteral("plain.c")},
        {"UTF-8, two to four bytes", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", QStringLiteral(u"café € 😀")},
        {"Latin-1", "caf\xE9.c", QStringLiteral(u"caf\uFFFD.c")},
        {"a lone continuation byte", "a\x80z", QStringLiteral(u"a\uFFFDz")},
        {"a sequence cut short", "a\xE2\x82", QStringLiteral(u"a\uFFFD\uFFFD")},
        {"overlong", "\xC0\xAF", QStringLiteral(u"\uFFFD\uFFFD")},
        {"an encoded surrogate", "\xED\xA0\x80", QStringLiteral(u"\uFFFD\uFFFD\uFFFD")},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", QStringLiteral(u"\uFFFD\uFFFD\uFFFD\uFFFD")},
        {"a bad byte after a character outside the BMP", "\xF0\x9F\x98\x80\x80", QStringLiteral(u"😀\uFFFD")},
        {"0xFF", "\xFF\xFE", QStringLiteral(u"\uFFFD\uFFFD")},
    };
    // pathFromNative and then nativePath must give back the exact bytes, even invalid UTF-8.
    // readableName shows each byte outside a valid sequence as one U+FFFD: "a\xE2\x82" shows as
    // "a" and two of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = pathFromNative(c.bytes);
        EXPECT_EQ(nativePath(name), c.bytes);
        EXPECT_EQ(readableName(name), c.readable);
    }
    // A name typed by a user is its UTF-8.
    EXPECT_EQ(nativePath(QStringLiteral(u"/tmp/Grüße 😀.c")), QStringLiteral(u"/tmp/Grüße 😀.c").toUtf8());
}

TEST(Files, AFileWhoseNameIsNotUtf8IsFoundAndRead)
{
    testsupport::TempWorkDir dir;
    // RawFile makes the file from a byte path. Every helper below must reach it through the
    // QString that pathFromNative builds.
    const testsupport::RawFile raw(QFile::encodeName(dir.path()) + "/caf\xE9.c", "int x;\n");
    const QByteArray& native = raw.path();
    const QString path = pathFromNative(native);
    EXPECT_TRUE(fileExists(path));
    EXPECT_TRUE(isRegularFile(path));
    // "int x;\n" is 7 bytes.
    EXPECT_EQ(regularFileSize(path), 7);
    EXPECT_FALSE(directoryExists(path));
    QFile file;
    QString reason;
    ASSERT_TRUE(openRegularFile(file, path, reason)) << reason.toStdString();
    EXPECT_EQ(file.readAll(), QByteArray("int x;\n"));
    // The name shown for it is another file's name: nothing is there.
    EXPECT_FALSE(fileExists(readableName(path)));
}
