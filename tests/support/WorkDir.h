#pragma once
// A fresh working folder for one test: the process changes into it, the program path points
// inside it (so the settings file lands there), and small helpers read and write its files.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace testsupport {

class TempWorkDir {
public:
    // exeName: the program file name inside the folder ("snippary", "update.exe").
    explicit TempWorkDir(const QString& exeName = QStringLiteral("snippary"));
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const;
    QString exePath() const { return m_exe; }

    // Where the program path goes: the entry of the programs with windows points the application
    // object at it; empty restores the real path.
    using ProgramPathHook = std::function<void(const QString&)>;
    static void setProgramPathHook(ProgramPathHook hook);

    void write(const QString& relative, const QByteArray& bytes) const;
    QByteArray read(const QString& relative) const;
    bool exists(const QString& relative) const;
    void mkdir(const QString& relative) const;
    // Marks a file read-only (the owner write bit), which the program honours even as root.
    void makeReadOnly(const QString& relative) const;

    // Makes a named pipe (FIFO) in the folder; returns its full path.
    QString mkfifo(const QString& relative) const;

    // Everything below the folder by relative path: a file's bytes, "<folder>" for a folder,
    // "-> target" for a link, so a test can say that an operation changed nothing at all.
    std::map<std::string, std::string> contents() const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
    QString m_exe;
};

// What a rewrite of a file changes even when it writes the same bytes: its inode and time stamp.
struct FileStamp {
    ino_t inode = 0;
    timespec modified{};
    bool operator==(const FileStamp& o) const
    {
        return inode == o.inode && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};
FileStamp stampOf(const QString& path);
// Sets the file's time stamps far back, so a rewrite cannot keep them by chance.
FileStamp age(const QString& path);

// While it lives, time stamps vouch for a file however recently it changed, so a test of what they
// let a write skip need not wait for the clock (AtomicFile::SettledIdentity).
class SettledAtOnce {
public:
    SettledAtOnce();
    ~SettledAtOnce();
    SettledAtOnce(const SettledAtOnce&) = delete;
    SettledAtOnce& operator=(const SettledAtOnce&) = delete;

private:
    qint64 m_previous;
};

// While it lives, a folder refuses new files while its files stay writable: immutable for root
// (which permission bits do not stop), write permission taken away for anyone else.
class RefusingFolder {
public:
    explicit RefusingFolder(const QString& folder);
    ~RefusingFolder();
    RefusingFolder(const RefusingFolder&) = delete;
    RefusingFolder& operator=(const RefusingFolder&) = delete;
    // False where the folder cannot be made to refuse (no chattr, a file system without the flag).
    bool ok() const { return m_ok; }

private:
    QByteArray m_folder;
    bool m_immutable = false;
    bool m_ok = false;
};

// While it lives, a reader that opened the pipe is let go at once with an empty read, so code that
// waits on a pipe fails its test instead of hanging it.
class PipeRelease {
public:
    explicit PipeRelease(const QString& fifoPath);
    ~PipeRelease();
    PipeRelease(const PipeRelease&) = delete;
    PipeRelease& operator=(const PipeRelease&) = delete;
    // Whether some reader opened the pipe.
    bool released() const { return m_released; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};

} // namespace testsupport
