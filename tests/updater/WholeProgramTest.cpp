// The built updater as a user runs it: two arguments, its settings file beside it, a real HTTP
// server on loopback (reached through the http_proxy environment, as port 80 is not ours), and
// the message boxes answered from a script by its scripted build.
#include "WorkDir.h"

#include <QElapsedTimer>
#include <QFile>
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
        if (m_process.waitForReadyRead(10000))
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

TEST(UpdateProgram, UpdatesTheProgramFromARealServer)
{
    testsupport::TempWorkDir dir{QStringLiteral("app")};
    dir.write(QStringLiteral("site/ver.txt"), "2");
    dir.write(QStringLiteral("site/snippary"), NewProgram);
    dir.write(QStringLiteral("install/snippary"), "#!/bin/sh\necho old\n");
    const QString program = dir.file(QStringLiteral("install/snippary"));
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                      | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(program, mode));
    const QString updater = dir.file(QStringLiteral("install/update.exe"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(UPDATE_EXE), updater));
    dir.write(QStringLiteral("install/update.ini"),
              "[Updater]\r\nAppTitle=Snippary\r\nVersionFile=http://updates.example/ver.txt\r\n"
              "DownloadFile=http://updates.example/snippary\r\n");

    PythonServer server(dir.file(QStringLiteral("site")));
    ASSERT_NE(server.port(), 0) << "python3 http.server did not start";

    QProcess update;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("http_proxy"), QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    env.remove(QStringLiteral("no_proxy"));
    env.remove(QStringLiteral("NO_PROXY"));
    env.insert(QStringLiteral("UPDATER_TEST_ANSWERS"), QStringLiteral("Yes,Yes,OK,Yes"));
    env.insert(QStringLiteral("UPDATER_TEST_LOG"), dir.file(QStringLiteral("boxes.log")));
    update.setProcessEnvironment(env);
    update.start(updater, {QStringLiteral("1"), program});
    ASSERT_TRUE(update.waitForFinished(30000)) << "update.exe did not end";
    EXPECT_EQ(update.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(update.exitCode(), 0);

    EXPECT_EQ(dir.read(QStringLiteral("boxes.log")),
              QByteArray("Run Program? -> Yes\nReplace? -> Yes\nClose Program -> OK\nRun Program? -> Yes\n"));
    EXPECT_EQ(dir.read(QStringLiteral("install/snippary")), NewProgram);
    const auto modeBits = QFile::Permissions(0x7077);
    EXPECT_EQ(QFile::permissions(program) & modeBits, mode);
    EXPECT_FALSE(dir.exists(QStringLiteral("install/snippary~.tmp")));
    // The new program was started and could run.
    EXPECT_TRUE(waitForFile(dir.file(QStringLiteral("install/ran.txt")), 10000));
}
