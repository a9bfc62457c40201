// The built updater as a user runs it: two arguments, its settings file beside it, a real HTTP
// server on loopback (reached through the http_proxy environment, as port 80 is not ours), and
// the message boxes answered from a script by its scripted build.
#include "WorkDir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {
const QByteArray NewProgram = "#!/bin/sh\necho updated > \"$(dirname \"$0\")/ran.txt\"\n";

bool waitForFile(const QString& path, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path) && timer.elapsed() < timeoutMs)
        QThread::msleep(20);
    return QFile::exists(path);
}

class PythonServer {
public:
    explicit PythonServer(const QString& root)
    {
        m_process.start(QStringLiteral("python3"), {QStringLiteral(SERVE_PY), root, QStringLiteral("60")});
        if (m_process.waitForReadyRead(30000)) // slow on a loaded machine
            m_port = m_process.readLine().trimmed().toUShort();
    }
    ~PythonServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    quint16 port() const { return m_port; }

private:
    QProcess m_process;
    quint16 m_port = 0;
};
} // namespace

// An installed program with update.exe and its settings beside it, and the site it updates from.
class UpdateProgram : public testing::Test {
protected:
    testsupport::TempWorkDir dir{QStringLiteral("app")};
    QString program = dir.file(QStringLiteral("install/snippary"));
    QString updater = dir.file(QStringLiteral("install/update.exe"));
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

    void SetUp() override
    {
        dir.write(QStringLiteral("site/ver.txt"), "2");
        dir.write(QStringLiteral("site/snippary"), NewProgram);
        dir.write(QStringLiteral("install/snippary"), "#!/bin/sh\necho old\n");
        ASSERT_TRUE(QFile::setPermissions(program, mode));
        ASSERT_TRUE(QFile::copy(QStringLiteral(UPDATE_EXE), updater));
        dir.write(QStringLiteral("install/update.ini"),
                  "[Updater]\r\nAppTitle=Snippary\r\nVersionFile=http://updates.example/ver.txt\r\n"
                  "DownloadFile=http://updates.example/snippary\r\n");
    }
    // Runs update.exe to its end with the boxes answered from answers; the boxes' log is in boxes.log.
    void runUpdater(const QString& answers, quint16 port)
    {
        QProcess update;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("http_proxy"), QStringLiteral("http://127.0.0.1:%1").arg(port));
        env.remove(QStringLiteral("no_proxy"));
        env.remove(QStringLiteral("NO_PROXY"));
        env.insert(QStringLiteral("UPDATER_TEST_ANSWERS"), answers);
        env.insert(QStringLiteral("UPDATER_TEST_LOG"), dir.file(QStringLiteral("boxes.log")));
        update.setProcessEnvironment(env);
        update.start(updater, {QStringLiteral("1"), program});
        ASSERT_TRUE(update.waitForFinished(30000)) << "update.exe did not end";
        EXPECT_EQ(update.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(update.exitCode(), 0);
    }
};

TEST_F(UpdateProgram, UpdatesTheProgramFromARealServer)
{
    PythonServer server(dir.file(QStringLiteral("site")));
    ASSERT_NE(server.port(), 0) << "python3 http.server did not start";
    runUpdater(QStringLiteral("Yes,Yes,OK,Yes"), server.port());

    EXPECT_EQ(dir.read(QStringLiteral("boxes.log")),
              QByteArray("Run Program? -> Yes\nReplace? -> Yes\nClose Program -> OK\nRun Program? -> Yes\n"));
    EXPECT_EQ(dir.read(QStringLiteral("install/snippary")), NewProgram);
    const auto modeBits = QFile::Permissions(0x7077);
    EXPECT_EQ(QFile::permissions(program) & modeBits, mode);
    EXPECT_FALSE(dir.exists(QStringLiteral("install/snippary~.tmp")));
    EXPECT_FALSE(dir.exists(QStringLiteral("install/snippary~.old")));
    EXPECT_FALSE(dir.exists(QStringLiteral("install/snippary~.lock")));
    // The new program was started and could run.
    EXPECT_TRUE(waitForFile(dir.file(QStringLiteral("install/ran.txt")), 10000));
}

TEST_F(UpdateProgram, ProgramThatIsALinkIsUpdatedWhereItLiesAndStaysALink)
{
    // The installed name links to the file of the version installed.
    const QString real = dir.file(QStringLiteral("install/versions/snippary-1.0"));
    dir.mkdir(QStringLiteral("install/versions"));
    ASSERT_TRUE(QFile::rename(program, real));
    ASSERT_TRUE(QFile::link(QStringLiteral("versions/snippary-1.0"), program));
    PythonServer server(dir.file(QStringLiteral("site")));
    ASSERT_NE(server.port(), 0) << "python3 http.server did not start";
    runUpdater(QStringLiteral("Yes,Yes,OK,Yes"), server.port());

    EXPECT_EQ(dir.read(QStringLiteral("boxes.log")),
              QByteArray("Run Program? -> Yes\nReplace? -> Yes\nClose Program -> OK\nRun Program? -> Yes\n"));
    EXPECT_EQ(QFile::symLinkTarget(program), real);
    EXPECT_EQ(dir.read(QStringLiteral("install/versions/snippary-1.0")), NewProgram);
    EXPECT_EQ(QFile::permissions(real) & QFile::Permissions(0x7077), mode);
    EXPECT_FALSE(dir.exists(QStringLiteral("install/snippary~.tmp")));
    EXPECT_FALSE(dir.exists(QStringLiteral("install/versions/snippary-1~.tmp")));
    EXPECT_FALSE(dir.exists(QStringLiteral("install/versions/snippary-1~.old")));
    // Started through the link: the script writes beside the name it was started by.
    EXPECT_TRUE(waitForFile(dir.file(QStringLiteral("install/ran.txt")), 10000));
}

TEST_F(UpdateProgram, ProgramCutShortIsRefusedAndTheOldProgramStays)
{
    // An ELF of this machine, as the server would send a program whose upload was cut off.
    QFile whole(QStringLiteral(UPDATE_EXE));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    dir.write(QStringLiteral("site/snippary"), whole.read(8000));
    PythonServer server(dir.file(QStringLiteral("site")));
    ASSERT_NE(server.port(), 0) << "python3 http.server did not start";
    runUpdater(QStringLiteral("Yes,OK"), server.port());

    EXPECT_EQ(dir.read(QStringLiteral("boxes.log")), QByteArray("Run Program? -> Yes\nError -> OK\n"));
    EXPECT_EQ(dir.read(QStringLiteral("install/snippary")), QByteArray("#!/bin/sh\necho old\n"));
    EXPECT_FALSE(dir.exists(QStringLiteral("install/snippary~.tmp")));
    EXPECT_FALSE(dir.exists(QStringLiteral("install/snippary~.old")));
}

TEST_F(UpdateProgram, SecondUpdaterSaysSoAndEndsButALockLeftByACrashIsTakenOver)
{
    PythonServer server(dir.file(QStringLiteral("site")));
    ASSERT_NE(server.port(), 0) << "python3 http.server did not start";
    const QString lockPath = dir.file(QStringLiteral("install/snippary~.lock"));
    {
        // Another process (this one) updates the same program.
        QLockFile running(lockPath);
        ASSERT_TRUE(running.tryLock(0));
        runUpdater(QStringLiteral("OK"), server.port());
        EXPECT_EQ(dir.read(QStringLiteral("boxes.log")), QByteArray("Error -> OK\n"));
        EXPECT_EQ(dir.read(QStringLiteral("install/snippary")), QByteArray("#!/bin/sh\necho old\n"));
        EXPECT_FALSE(dir.exists(QStringLiteral("install/snippary~.tmp")));
        EXPECT_TRUE(dir.exists(QStringLiteral("install/snippary~.lock")));
    }

    // The lock of an updater that was killed: its process is gone.
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(5000));
    dir.write(QStringLiteral("install/snippary~.lock"),
              QByteArray::number(pid) + "\nupdate.exe\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    QFile::remove(dir.file(QStringLiteral("boxes.log")));
    runUpdater(QStringLiteral("Yes,Yes,OK,No"), server.port());
    EXPECT_EQ(dir.read(QStringLiteral("boxes.log")),
              QByteArray("Run Program? -> Yes\nReplace? -> Yes\nClose Program -> OK\nRun Program? -> No\n"));
    EXPECT_EQ(dir.read(QStringLiteral("install/snippary")), NewProgram);
    EXPECT_FALSE(dir.exists(QStringLiteral("install/snippary~.lock")));
}
