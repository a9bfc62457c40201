// The update dialog through the dialog seams, against a loopback server.
#include "HttpFixture.h"
#include "Main.h"
#include "About.h"
#include "Seams.h"
#include "WorkDir.h"

#include "Application.h"
#include "Files.h"

#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::mbNo;
using platform::mbOK;
using platform::mbYes;
using platform::MsgIcon;
using testsupport::MessageScript;
using testsupport::RecordingServer;
using testsupport::waitFor;

namespace {
const QString InvalidVersionLength = QStringLiteral(
    "An error occured when trying to check for an update.\nReason:\n\n Invalid version length.");
const QString LatestVersion = QStringLiteral("You have the latest version of the software.");
const QString UpdateAvailableAsk = QStringLiteral("Yes! An update is available, would you like to download it?");
// A shell script padded with 3000 zero bytes: it starts with #!, which the download check accepts
// as a program, and the padding makes it several kilobytes long.
const QByteArray NewProgram = QByteArray("#!/bin/sh\necho new\n") + QByteArray(3000, '\0');
} // namespace

// Each test gets its own folder holding the updater named update.exe, so update.ini is read from
// there, plus a program prog.exe with known bytes and a settings file that points at the loopback
// server's version and download paths.
class UpdateDlgTest : public HttpFixture {
protected:
    testsupport::TempWorkDir dir{QStringLiteral("update.exe")};
    QString program = dir.file(QStringLiteral("prog.exe"));
    // prog~.tmp is the name TempProgramFile gives to prog.exe, where the download is written
    // beside the program.
    QString temp = dir.file(QStringLiteral("prog~.tmp"));
    std::unique_ptr<TUpdateDlg> dlg;

    void SetUp() override
    {
        HttpFixture::SetUp();
        dir.write(QStringLiteral("prog.exe"), "old program");
        // These flags make mode 0750; the whole-update tests check that a program's mode survives
        // the replace.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::ExeGroup);
        writeIni("Snippary", "http://127.0.0.1/ver.txt", "http://127.0.0.1/new.exe");
        server.on("/new.exe", {RecordingServer::response(200, NewProgram)});
    }
    void writeIni(const char* title, const char* version, const char* download)
    {
        // The settings are written with CRLF line ends as section [Updater] with three keys; an
        // empty title still writes the key with no value.
        dir.write(QStringLiteral("update.ini"), QByteArray("[Updater]\r\nAppTitle=") + title + "\r\nVersionFile="
                                                    + version + "\r\nDownloadFile=" + download + "\r\n");
    }
    void run(const QStringList& args)
    {
        // Destroying the previous dialog first releases what it holds, including its lock on the
        // program (see UpdaterHoldsItsLockUntilItEnds), before the next one starts.
        dlg.reset(); // the one before has ended
        dlg = std::make_unique<TUpdateDlg>(nullptr, args);
        // A dialog may end inside its constructor or only after the server answered, so events are
        // spun until Ended(); settle then gives 50 ms more for a late event such as an extra
        // request to show. A fatal assertion here leaves only run(), and the test goes on with the
        // failure recorded.
        ASSERT_TRUE(waitFor([&] { return dlg->Ended(); }));
        testsupport::settle(50);
    }
    void runWithVersion(const QByteArray& arg1, const QByteArray& versionFile)
    {
        server.on("/ver.txt", {RecordingServer::response(200, versionFile)});
        // The first argument is the running version, the second the program to update.
        run({QString::fromLatin1(arg1), program});
    }
    QByteArray programBytes() const { return dir.read(QStringLiteral("prog.exe")); }
};

TEST_F(UpdateDlgTest, VersionDecisionComparesBytesNotNumbers)
{
    struct Case {
        QByteArray arg1, file;
        const QString& message;
    };
    // "9" vs "10" is the latest version although 10 is larger, and "10" vs "9" or "01" vs "1" asks
    // to update, so the decision follows the bytes ('1' sorts before '9'), not the numbers. "1" vs
    // "123", "x" and versions with a trailing line end are rejected as invalid length, while " 7"
    // and "+7" count as newer.
    const Case cases[] = {
        {"1", "1", LatestVersion},          {"1", "2", UpdateAvailableAsk},
        {"1", "10", UpdateAvailableAsk},    {"1", "01", LatestVersion},
        {"1", "123", InvalidVersionLength}, {"9", "10", LatestVersion},
        {"2", "10", LatestVersion},         {"10", "9", UpdateAvailableAsk},
        {"01", "1", UpdateAvailableAsk},    {"1", "2\r\n", InvalidVersionLength},
        {"1", "x", InvalidVersionLength},   {"1", "2\n", InvalidVersionLength},
        {"1", " 7", UpdateAvailableAsk},    {"1", "+7", UpdateAvailableAsk},
    };
    for (const Case& c : cases) {
        MessageScript messages;
        // Only the update question gets No, so no download follows; every other message just needs
        // OK.
        messages.answer(c.message == UpdateAvailableAsk ? mbNo : mbOK);
        // Each case makes exactly one request, for the version file; before counts the requests of
        // the earlier cases.
        const int before = int(server.requests().size());
        runWithVersion(c.arg1, c.file);
        ASSERT_EQ(messages.count(), 1) << c.arg1.constData() << " vs " << c.file.constData();
        EXPECT_EQ(messages.last().text, c.message) << c.arg1.constData() << " vs " << c.file.constData();
        EXPECT_EQ(messages.last().icon, c.message == InvalidVersionLength ? MsgIcon::Error : MsgIcon::None);
        EXPECT_EQ(server.requests().size(), before + 1); // no download after No
        EXPECT_EQ(programBytes(), QByteArray("old program"));
    }
}

TEST_F(UpdateDlgTest, FewerThanTwoArgumentsReadNoSettingsAndMakeNoRequest)
{
    // An empty list and a lone version argument both lack the program path.
    for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("1")}}) {
        MessageScript messages;
        messages.answer(mbOK);
        run(args);
        EXPECT_TRUE(messages.last().text.startsWith(
            QStringLiteral("There are not enough parameters for the updater to continue.\nRenewly cannot be run")));
        EXPECT_EQ(messages.last().caption, QStringLiteral("Error"));
        EXPECT_EQ(messages.last().icon, MsgIcon::Error);
        EXPECT_TRUE(dlg->windowTitle().isEmpty()); // the settings were never read
        EXPECT_EQ(dlg->Status->text(), QStringLiteral("Preparing to check for an update..."));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UpdateDlgTest, MissingUpdateInformationIsReported)
{
    const char* const noInformation =
        "The data file containing the update information has been corrupted or is missing.";
    // The three forms of missing information: no settings file, a download entry of lowercase
    // "null", and a settings file without the [Updater] section. None of them may reach the
    // server.
    for (int variant = 0; variant < 3; ++variant) {
        if (variant == 0)
            QFile::remove(dir.file(QStringLiteral("update.ini")));
        else if (variant == 1)
            writeIni("Snippary", "http://127.0.0.1/ver.txt", "null");
        else
            dir.write(QStringLiteral("update.ini"), "[Other]\r\nVersionFile=http://127.0.0.1/ver.txt\r\n");
        MessageScript messages;
        messages.answer(mbOK);
        run({QStringLiteral("1"), program});
        EXPECT_TRUE(messages.last().text.startsWith(QLatin1String(noInformation))) << variant;
        EXPECT_EQ(messages.last().icon, MsgIcon::Error);
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UpdateDlgTest, UpperCaseNullIsAUrlThatFails)
{
    // Only lowercase "null" counts as missing (variant 1 above); "NULL" is taken as an address,
    // the request fails, and the version-file error appears instead.
    writeIni("Snippary", "NULL", "NULL");
    MessageScript messages;
    messages.answer(mbOK);
    run({QStringLiteral("1"), program});
    EXPECT_EQ(messages.last().text, QStringLiteral("An error occured when trying to check for an update.\nReason:\n\n "
                                                   "Version file is nonexistant."));
    EXPECT_EQ(messages.last().caption, QStringLiteral("Error"));
}

TEST_F(UpdateDlgTest, AVersionFileWithoutEndIsOneThatCannotBeRead)
{
    // 16 << 20 is 16,777,216 bytes; the last assertion expects the updater to stop reading before
    // the server has streamed that much, and to report the version file as unreadable rather than
    // keep reading.
    server.endlessCap = qint64(16) << 20;
    // A status line and blank line with no Content-Length, so the body has no stated end.
    server.on("/ver.txt", {"HTTP/1.0 200 OK\r\n\r\n", false, "2"});
    MessageScript messages;
    messages.answer(mbOK);
    run({QStringLiteral("1"), program});
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text, QStringLiteral("An error occured when trying to check for an update.\nReason:\n\n "
                                                   "Version file is nonexistant."));
    EXPECT_EQ(messages.last().icon, MsgIcon::Error);
    EXPECT_EQ(server.requests().size(), 1); // no download
    EXPECT_LT(server.streamed(), server.endlessCap);
}

TEST_F(UpdateDlgTest, EmptyAppTitleKeepsTheLeadingBlank)
{
    // With an empty AppTitle the blank before "Updater..." stays, so the window title, the
    // application title and the User-Agent header, with two spaces after the colon, all carry "
    // Updater...".
    writeIni("", "http://127.0.0.1/ver.txt", "http://127.0.0.1/new.exe");
    MessageScript messages;
    messages.answer(mbOK);
    runWithVersion("1", "1");
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral(" Updater..."));
    EXPECT_EQ(platform::TApplication::instance()->Title(), QStringLiteral(" Updater..."));
    EXPECT_TRUE(server.requests().value(0).contains("\r\nUser-Agent:  Updater...\r\n"));
    // The temporary file name is set even though "1" vs "1" needs no download.
    EXPECT_EQ(dlg->Downloader->FileName, temp);
}

TEST_F(UpdateDlgTest, ProgressPercentageIn64BitsAndWithoutATotal)
{
    // With both entries "null" the constructor ends with one error, which leaves a dialog whose
    // progress handler can be called directly.
    writeIni("Snippary", "null", "null");
    MessageScript messages;
    messages.answer(mbOK);
    run({QStringLiteral("1"), program});
    struct Case {
        qint32 total, read, percent;
    };
    // 2147483647 of 2147483647 must give 100, which needs 64-bit arithmetic because read * 100,
    // about 2.1e11, overflows 32 bits. 1 of 3 truncates to 33, and a total of 0 or -1 gives 0
    // percent and a progress maximum of 0.
    const Case cases[] = {{100000000, 50000000, 50}, {3, 1, 33}, {2147483647, 2147483647, 100}, {0, 5, 0}, {-1, 5, 0}};
    for (const Case& c : cases) {
        dlg->DownloaderProgress(nullptr, c.total, c.read);
        EXPECT_EQ(dlg->PercentDone(), c.percent);
        EXPECT_EQ(dlg->DownloadStatus->text(), QStringLiteral("Updating: %1% Done...").arg(c.percent));
        EXPECT_EQ(dlg->Status->text(), QStringLiteral("Updating..."));
        EXPECT_EQ(dlg->Progress->maximum(), c.total > 0 ? c.total : 0);
    }
}

TEST(UpdateDlgQuestions, CancelAndCloseQuery)
{
    testsupport::TempWorkDir dir{QStringLiteral("update.exe")};
    MessageScript messages;
    messages.answer(mbOK); // NoUpdateInformation: no settings file
    // Without the fixture there is no settings file, so the constructor shows one error, taken by
    // the first answer.
    TUpdateDlg dlg(nullptr, {QStringLiteral("1"), dir.file(QStringLiteral("prog"))});

    bool canClose = true;
    // Below 100 %, closing asks "Abort Update?": No keeps the window (canClose false), and Yes
    // lets it close.
    messages.answer(mbNo).answer(mbYes);
    dlg.FormCloseQuery(&dlg, canClose);
    EXPECT_FALSE(canClose);
    dlg.FormCloseQuery(&dlg, canClose);
    EXPECT_TRUE(canClose);
    EXPECT_EQ(messages.last().text, QStringLiteral("Abort Update?"));
    EXPECT_EQ(messages.last().caption, QStringLiteral("Abort"));
    EXPECT_EQ(messages.last().buttons, mbYes | mbNo);

    // Ten of ten bytes is 100 %, after which closing asks nothing, so the count stays at three.
    dlg.DownloaderProgress(nullptr, 10, 10);
    canClose = false;
    dlg.FormCloseQuery(&dlg, canClose); // 100%: no question
    EXPECT_TRUE(canClose);
    EXPECT_EQ(messages.count(), 3);

    // Cancel shows one more message, answered No.
    messages.answer(mbNo);
    dlg.CancelClick();
    EXPECT_EQ(messages.count(), 4);
}

TEST_F(UpdateDlgTest, WholeUpdateReplacesTheProgramKeepsItsModeAndStartsIt)
{
    // A read-only program (root may still replace it) must stay read-only.
    ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 0555), 0);
    MessageScript messages;
    // In order: Yes to download, Yes to Replace?, OK to the request to close the program, Yes to
    // run it.
    messages.answer(mbYes).answer(mbYes).answer(mbOK).answer(mbYes);
    // ShellScript records each start request with its file and arguments.
    testsupport::ShellScript shell;
    runWithVersion("1", "2");
    ASSERT_EQ(messages.count(), 4);
    EXPECT_EQ(messages.shown()[1].caption, QStringLiteral("Replace?"));
    EXPECT_EQ(messages.shown()[2].text,
              QStringLiteral("Please exit any open versions of the program before clicking OK."));
    EXPECT_EQ(messages.shown()[2].caption, QStringLiteral("Close Program"));
    EXPECT_EQ(messages.shown()[3].text, QStringLiteral("Would you like to run the updated program now?"));
    EXPECT_EQ(messages.shown()[3].caption, QStringLiteral("Run Program?"));
    EXPECT_EQ(programBytes(), NewProgram);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(program).constData(), &after), 0);
    // The replaced program keeps mode 0555 although the new file was written by the updater.
    EXPECT_EQ(after.st_mode & 07777, 0555u);
    EXPECT_FALSE(QFile::exists(temp));
    // Neither the download nor a backup is left beside the program.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("prog~.old"))));
    ASSERT_EQ(shell.calls().size(), 1u);
    EXPECT_EQ(shell.calls()[0].file, program);
    EXPECT_TRUE(shell.calls()[0].args.isEmpty());
    EXPECT_FALSE(dlg->Cancel->isEnabled());
    EXPECT_EQ(dlg->Status->text(), QStringLiteral("Download complete... Cleaning up..."));
    EXPECT_EQ(dlg->DownloadStatus->text(), QStringLiteral("Updating: 100% Done..."));
}

TEST_F(UpdateDlgTest, ReplaceDeclinedKeepsTheDownloadBesideTheUntouchedProgram)
{
    MessageScript messages;
    // Yes to download, then No to Replace?, so the download stays in prog~.tmp next to the
    // unchanged program.
    messages.answer(mbYes).answer(mbNo);
    runWithVersion("1", "2");
    EXPECT_EQ(messages.count(), 2);
    EXPECT_EQ(programBytes(), QByteArray("old program"));
    EXPECT_EQ(dir.read(QStringLiteral("prog~.tmp")), NewProgram);
}

TEST_F(UpdateDlgTest, FailedDownloadSaysConnectionLostAndLeavesTheProgram)
{
    server.on("/new.exe", {RecordingServer::response(404, "<h1>Not here</h1>")});
    MessageScript messages;
    messages.answer(mbYes).answer(mbOK);
    runWithVersion("1", "2");
    EXPECT_EQ(messages.last().text, QStringLiteral("An error occured when trying to download an update.\nReason:\n\n "
                                                   "Connection to file was lost."));
    EXPECT_EQ(messages.last().icon, MsgIcon::Error);
    EXPECT_EQ(programBytes(), QByteArray("old program"));
    EXPECT_FALSE(QFile::exists(temp));
}

TEST_F(UpdateDlgTest, FailedMoveInMovesNothingAndSaysSo)
{
    MessageScript messages;
    messages.answer(mbYes).answer(mbYes).answer(mbOK).answer(mbOK);
    server.on("/ver.txt", {RecordingServer::response(200, "2")});
    dlg = std::make_unique<TUpdateDlg>(nullptr, QStringList{QStringLiteral("1"), program});
    // Every rename the dialog makes goes through RenameFile; failing it with EIO makes the replace
    // fail. The error must name the temporary file that still holds the download, and no backup
    // may stay.
    dlg->RenameFile = [](const QString&, const QString&) {
        errno = EIO;
        return false;
    };
    ASSERT_TRUE(waitFor([&] { return dlg->Ended(); }));
    ASSERT_EQ(messages.count(), 4); // no RunUpdatedProgramAsk after a failed replace
    EXPECT_EQ(messages.last().caption, QStringLiteral("Error"));
    EXPECT_EQ(messages.last().icon, MsgIcon::Error);
    EXPECT_TRUE(messages.last().text.contains(QStringLiteral("not replaced")));
    EXPECT_TRUE(messages.last().text.contains(temp));
    EXPECT_EQ(programBytes(), QByteArray("old program"));
    EXPECT_EQ(dir.read(QStringLiteral("prog~.tmp")), NewProgram);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("prog~.old"))));
}

TEST_F(UpdateDlgTest, ProgramNameHoldsAWholeProgramAtEveryStepOfTheReplace)
{
    // What a kill -9 at each rename would leave under the program's name and beside it.
    std::vector<std::pair<QByteArray, QByteArray>> atRename;
    MessageScript messages;
    messages.answer(mbYes).answer(mbYes).answer(mbOK).answer(mbNo);
    server.on("/ver.txt", {RecordingServer::response(200, "2")});
    dlg = std::make_unique<TUpdateDlg>(nullptr, QStringList{QStringLiteral("1"), program});
    // The hook records the program and prog~.old just before the real rename runs. The single
    // rename finds "old program" under both names, so a backup with the old bytes exists while the
    // program is still whole, and it is gone once the replace is done.
    dlg->RenameFile = [&](const QString& from, const QString& to) {
        atRename.emplace_back(programBytes(), dir.read(QStringLiteral("prog~.old")));
        return TUpdateDlg::RenameOver(from, to);
    };
    ASSERT_TRUE(waitFor([&] { return dlg->Ended(); }));
    ASSERT_EQ(messages.count(), 4);
    ASSERT_EQ(atRename.size(), 1u);
    EXPECT_EQ(atRename[0].first, QByteArray("old program"));
    EXPECT_EQ(atRename[0].second, QByteArray("old program"));
    EXPECT_EQ(programBytes(), NewProgram);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("prog~.old"))));
    EXPECT_FALSE(QFile::exists(temp));
}

TEST_F(UpdateDlgTest, ProgramReachedThroughLinksIsReplacedWhereItLiesAndTheLinksStay)
{
    // launcher -> current -> versions/prog.bin, the second link relative to its folder.
    dir.mkdir(QStringLiteral("versions"));
    dir.write(QStringLiteral("versions/prog.bin"), "old program");
    const QString real = dir.file(QStringLiteral("versions/prog.bin"));
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0750), 0);
    const QString current = dir.file(QStringLiteral("current")), launcher = dir.file(QStringLiteral("launcher"));
    // current holds a relative target resolved from its own folder; launcher holds the absolute
    // path of current.
    ASSERT_EQ(::symlink("versions/prog.bin", QFile::encodeName(current).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(current).constData(), QFile::encodeName(launcher).constData()), 0);

    std::vector<std::pair<QString, QString>> renames;
    MessageScript messages;
    messages.answer(mbYes).answer(mbYes).answer(mbOK).answer(mbYes);
    testsupport::ShellScript shell;
    server.on("/ver.txt", {RecordingServer::response(200, "2")});
    dlg = std::make_unique<TUpdateDlg>(nullptr, QStringList{QStringLiteral("1"), launcher});
    dlg->RenameFile = [&](const QString& from, const QString& to) {
        renames.emplace_back(from, to);
        return TUpdateDlg::RenameOver(from, to);
    };
    ASSERT_TRUE(waitFor([&] { return dlg->Ended(); }));
    ASSERT_EQ(messages.count(), 4);
    EXPECT_EQ(messages.last().caption, QStringLiteral("Run Program?"));
    ASSERT_EQ(renames.size(), 1u);
    // The only rename goes from versions/prog~.tmp onto the real file, so the download is written
    // beside the file the links end at, not beside launcher, and neither link is replaced.
    EXPECT_EQ(renames[0].first, dir.file(QStringLiteral("versions/prog~.tmp")));
    EXPECT_EQ(renames[0].second, real);

    EXPECT_EQ(QFile::symLinkTarget(launcher), current);
    EXPECT_EQ(QFile::symLinkTarget(current), real);
    EXPECT_EQ(dir.read(QStringLiteral("versions/prog.bin")), NewProgram);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &after), 0);
    // The real file keeps mode 0750 through the replace.
    EXPECT_EQ(after.st_mode & 07777, 0750u);
    for (const char* left : {"launcher~.tmp", "current~.tmp", "versions/prog~.tmp", "versions/prog~.old"})
        EXPECT_FALSE(dir.exists(QString::fromLatin1(left))) << left;
    // Started by the name the user gave.
    ASSERT_EQ(shell.calls().size(), 1u);
    EXPECT_EQ(shell.calls()[0].file, launcher);
}

TEST(UpdateDlgReplace, MovingInNeverFallsBackToACopy)
{
    // /dev/shm is another file system than the temporary folder on this machine: a rename
    // between them cannot be one step, and a copy in its place could be cut short.
    QTemporaryDir shm(QStringLiteral("/dev/shm/update-test-XXXXXX"));
    testsupport::TempWorkDir dir{QStringLiteral("update.exe")};
    struct stat a {
    }, b{};
    // Skipped where /dev/shm is missing or lies on the same device as the work folder, compared by
    // st_dev.
    if (!shm.isValid() || ::stat("/dev/shm", &a) != 0 || ::stat(QFile::encodeName(dir.path()).constData(), &b) != 0
        || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system";
    const QString download = shm.filePath(QStringLiteral("prog~.tmp"));
    QFile file(download);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(NewProgram);
    file.close();
    // RenameOver must fail across file systems and leave both sides as they were: no program made
    // and the download still in place.
    EXPECT_FALSE(TUpdateDlg::RenameOver(download, dir.file(QStringLiteral("prog"))));
    EXPECT_FALSE(dir.exists(QStringLiteral("prog")));
    EXPECT_TRUE(QFile::exists(download));
}

TEST_F(UpdateDlgTest, DownloadThatIsNoProgramIsRefusedAndRemoved)
{
    const QString connectionLost = QStringLiteral(
        "An error occured when trying to download an update.\nReason:\n\n Connection to file was lost.");
    // This test program is a whole program of this machine; its first 8,000 bytes are not.
    QFile self(QStringLiteral("/proc/self/exe"));
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    const QByteArray whole = self.readAll();
    const QByteArray cut = whole.left(8000);
    // Downloaded in blocks of a kilobyte, the test program itself takes too long under the
    // sanitizers: its header with one segment that is the whole file is a program too.
    ElfW(Ehdr) header{};
    std::memcpy(&header, whole.constData(), sizeof header);
    header.e_phoff = sizeof header;
    header.e_phnum = 1;
    header.e_shoff = header.e_shnum = header.e_shstrndx = 0;
    ElfW(Phdr) segment{};
    segment.p_type = PT_LOAD;
    segment.p_filesz = segment.p_memsz = sizeof header + sizeof segment;
    const QByteArray small = QByteArray(reinterpret_cast<const char*>(&header), sizeof header)
                             + QByteArray(reinterpret_cast<const char*>(&segment), sizeof segment);
    // Among the refusals, "a length shorter than sent" declares 8000 bytes while the whole program
    // follows, and it must be refused like the cut program.
    const struct {
        const char* name;
        QByteArray reply;
        QByteArray file; // what reaches the temporary program file
        bool program;
    } cases[] = {
        {"a page", RecordingServer::response(200, "<!DOCTYPE html><html><body>Please log in</body></html>"), {}, false},
        {"a Windows program", RecordingServer::response(200, "MZ\x90\0windows program"), {}, false},
        {"a cut ELF magic",
         RecordingServer::response(200, "\x7f"
                                        "EL"),
         {},
         false},
        {"nothing", RecordingServer::response(200, ""), {}, false},
        {"an ELF header alone",
         RecordingServer::response(200, QByteArray("\x7f"
                                                   "ELF\x02\x01\x01\0",
                                                   8)
                                            + QByteArray(200, '\0')),
         {},
         false},
        {"a program cut short", RecordingServer::response(200, cut), {}, false},
        {"a length shorter than sent", "HTTP/1.0 200 OK\r\nContent-Length: 8000\r\n\r\n" + whole, {}, false},
        {"a script", RecordingServer::response(200, "#!/bin/sh\n"), "#!/bin/sh\n", true},
        {"a whole program", RecordingServer::response(200, small), small, true},
    };
    for (const auto& c : cases) {
        server.on("/new.exe", {c.reply});
        MessageScript messages;
        // A refused download gets the connection-lost error and its file removed. An accepted one
        // reaches Replace?, answered No so the file keeps exactly the bytes sent, and it is
        // removed at the end of the loop so each case starts clean.
        messages.answer(mbYes).answer(c.program ? mbNo : mbOK);
        runWithVersion("1", "2");
        ASSERT_EQ(messages.count(), 2) << c.name;
        if (c.program) {
            EXPECT_EQ(messages.last().caption, QStringLiteral("Replace?")) << c.name;
            EXPECT_TRUE(dir.read(QStringLiteral("prog~.tmp")) == c.file) << c.name;
        } else {
            EXPECT_EQ(messages.last().text, connectionLost) << c.name;
            EXPECT_EQ(messages.last().icon, MsgIcon::Error);
            EXPECT_FALSE(QFile::exists(temp)) << c.name;
        }
        EXPECT_EQ(programBytes(), QByteArray("old program"));
        EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("prog~.old"))));
        QFile::remove(temp);
    }
}

TEST_F(UpdateDlgTest, DownloadThatDoesNotReachTheDiskIsALostConnection)
{
    // SyncFile is a static hook; failing it with EIO makes the download count as lost although
    // every byte arrived. It is cleared right after the run, before any assertion, so later tests
    // sync for real.
    THTTPGetThread::SyncFile = [](int) {
        errno = EIO;
        return -1;
    };
    MessageScript messages;
    messages.answer(mbYes).answer(mbOK);
    runWithVersion("1", "2");
    THTTPGetThread::SyncFile = nullptr;
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.last().text, QStringLiteral("An error occured when trying to download an update.\nReason:\n\n "
                                                   "Connection to file was lost."));
    EXPECT_EQ(programBytes(), QByteArray("old program"));
}

// A second updater of one program, while the first still waits for the version, says so and
// ends without a request: beside a program in a folder that takes new files, and in one that
// takes none (where no lock file can be made).
TEST_F(UpdateDlgTest, SecondUpdaterOfTheSameProgramSaysSoAndEnds)
{
    // An empty reply with stall set: the request is recorded but the connection stays open and
    // silent.
    server.on("/ver.txt", {QByteArray(), true}); // the first updater never gets its answer
    const auto check = [&](const char* where) {
        const int before = int(server.requests().size());
        auto first = std::make_unique<TUpdateDlg>(nullptr, QStringList{QStringLiteral("1"), program});
        // The first updater's request shows that it has passed its lock before the second starts.
        ASSERT_TRUE(waitFor([&] { return server.requests().size() == before + 1; })) << where;
        MessageScript messages;
        messages.answer(mbOK);
        run({QStringLiteral("1"), program});
        ASSERT_EQ(messages.count(), 1) << where;
        EXPECT_EQ(messages.last().text, QStringLiteral("Another update of this program is already running:\n\n ")
                                            + program + QStringLiteral("\n\nThis updater cannot continue."))
            << where;
        EXPECT_EQ(messages.last().caption, QStringLiteral("Error"));
        EXPECT_EQ(messages.last().icon, MsgIcon::Error);
        EXPECT_EQ(server.requests().size(), before + 1) << where;
        EXPECT_FALSE(first->Ended()) << where;
        first.reset(); // aborts its request; the worker frees itself
        // Running() counts live download workers; waiting for 0 keeps this check's worker from
        // overlapping the next check or the end of the test.
        EXPECT_TRUE(waitFor([] { return THTTPGetThread::Running() == 0; })) << where;
    };
    check("a folder that takes new files");
    // The first updater never reached a download, so no temporary file exists.
    EXPECT_FALSE(QFile::exists(temp));
    // RefusingFolder lasts to the end of the test, so the second check runs where no lock file can
    // be made beside the program.
    const testsupport::RefusingFolder refusing(dir.path());
    if (!refusing.ok())
        GTEST_SKIP() << "cannot make a folder refuse new files here";
    check("a folder that takes no new files");
}

// An updater that has ended keeps its program locked until it is gone; the next one then runs, and
// no lock file stays beside the program.
TEST_F(UpdateDlgTest, UpdaterHoldsItsLockUntilItEnds)
{
    MessageScript messages;
    // One OK each for the latest-version message, the refusal of the second updater, and the
    // latest-version message of the third run.
    messages.answer(mbOK).answer(mbOK).answer(mbOK);
    runWithVersion("1", "1");
    EXPECT_EQ(messages.last().caption, QStringLiteral("Latest Version"));
    {
        // Built while the first dialog still lives in dlg, so it ends inside its constructor
        // without events.
        TUpdateDlg second(nullptr, {QStringLiteral("1"), program});
        ASSERT_TRUE(second.Ended());
        EXPECT_TRUE(messages.last().text.startsWith(QStringLiteral("Another update of this program")));
    }
    // runWithVersion destroys the first dialog before building the next, releasing the lock so
    // this run gets through.
    runWithVersion("1", "1");
    EXPECT_EQ(messages.last().caption, QStringLiteral("Latest Version"));
    EXPECT_EQ(messages.count(), 3);
    EXPECT_FALSE(dir.exists(QStringLiteral("prog~.lock")));
}

// Where neither the program nor a lock file beside it can be locked, the updater says so and ends
// before it asks for anything, instead of running unguarded.
TEST_F(UpdateDlgTest, UpdaterThatCannotLockItsProgramSaysSoAndEnds)
{
    server.on("/ver.txt", {RecordingServer::response(200, "2")});
    // The program lies in a folder that does not exist, so neither it nor a lock file beside it
    // can be opened, and the message carries strerror(ENOENT).
    const QString nowhere = dir.file(QStringLiteral("gone/prog.exe"));
    MessageScript messages;
    messages.answer(mbOK);
    run({QStringLiteral("1"), nowhere});
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text,
              QStringLiteral("The program to update cannot be locked against another update:\n\n ") + nowhere
                  + QStringLiteral("\n\n") + QString::fromLocal8Bit(strerror(ENOENT))
                  + QStringLiteral(".\n\nThis updater cannot continue."));
    EXPECT_EQ(messages.last().caption, QStringLiteral("Error"));
    EXPECT_EQ(messages.last().icon, MsgIcon::Error);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(UpdateDlgNames, TemporaryProgramFile)
{
    // Only the file name's extension is replaced: a dot in a folder name such as "my.dir" is kept,
    // a name without one gets ~.tmp appended, and both path separators are handled.
    EXPECT_EQ(TUpdateDlg::TempProgramFile(QStringLiteral("C:\\Tools\\prog.exe")),
              QStringLiteral("C:\\Tools\\prog~.tmp"));
    EXPECT_EQ(TUpdateDlg::TempProgramFile(QStringLiteral("C:\\my.dir\\prog")), QStringLiteral("C:\\my.dir\\prog~.tmp"));
    EXPECT_EQ(TUpdateDlg::TempProgramFile(QStringLiteral("/opt/my.dir/prog")), QStringLiteral("/opt/my.dir/prog~.tmp"));
    EXPECT_EQ(TUpdateDlg::TempProgramFile(QStringLiteral("/opt/snippary")), QStringLiteral("/opt/snippary~.tmp"));
}

TEST(UpdateDlgWindow, SystemMenuAboutBoxesAndLayout)
{
    testsupport::TempWorkDir dir{QStringLiteral("update.exe")};
    MessageScript messages;
    messages.answer(mbOK);
    // With no arguments the constructor shows the not-enough-parameters error, which the one OK
    // answers, and the window stays for inspection.
    TUpdateDlg dlg(nullptr, {});
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dlg.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dlg.size(), QSize(376, 119));
    EXPECT_TRUE(dlg.Cancel->isDefault());
    EXPECT_EQ(dlg.Progress->maximum(), 100);
    EXPECT_FALSE(dlg.Image1->pixmap().isNull());

    QStringList items;
    for (QAction* a : dlg.SystemMenu()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{QStringLiteral("&Move"), QStringLiteral("-"), QStringLiteral("About...")}));

    // ModalScript answers modal dialogs in order. The first About box comes from the SC_ABOUT
    // command, the second from the system menu's last action. Each is a new dialog kept as a
    // child, and AboutDlg points to the newest.
    testsupport::ModalScript modal;
    updater::TAboutDlg* first = nullptr;
    modal.then([&](QDialog* form) {
        first = qobject_cast<updater::TAboutDlg*>(form);
        EXPECT_NE(first, nullptr);
        EXPECT_EQ(first->windowTitle(), QStringLiteral("About..."));
        EXPECT_EQ(first->Label1->text(), QStringLiteral("Renewly"));
        EXPECT_EQ(first->Version->text(), QStringLiteral("1.1.3.11"));
        EXPECT_TRUE(first->Copyright->text().contains(QStringLiteral("Fenmore Development")));
        EXPECT_EQ(first->pos(), QPoint(10, 10));
        EXPECT_FALSE(first->Image1->pixmap().isNull());
        return int(QDialog::Accepted);
    });
    modal.then([&](QDialog* form) {
        EXPECT_NE(form, first);
        return int(QDialog::Accepted);
    });
    dlg.WMSysCommand(TUpdateDlg::SC_ABOUT);
    dlg.SystemMenu()->actions().last()->trigger();
    EXPECT_EQ(dlg.findChildren<updater::TAboutDlg*>().size(), 2);
    EXPECT_EQ(updater::AboutDlg, dlg.findChildren<updater::TAboutDlg*>().last());

    testsupport::ShellScript shell;
    // Clicking the label asks the shell to open the web address, which ShellScript records
    // instead.
    updater::AboutDlg->Label3Click();
    ASSERT_EQ(shell.calls().size(), 1u);
    EXPECT_EQ(shell.calls()[0].file, QStringLiteral("http://www.fenmore.example/"));
}
