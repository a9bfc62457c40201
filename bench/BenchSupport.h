#pragma once
// What the benchmarks share: a temporary working folder that the program lives in, and a splash
// that is answered at once so the main window starts without waiting.
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <string>

namespace platform {
class TApplication;
}

namespace bench {

class WorkFolder {
public:
    // Makes a fresh temporary folder current and names the program as living in it, so the main
    // window reads and writes its files there.
    explicit WorkFolder(platform::TApplication& app);
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    void write(const QString& name, const std::string& bytes) const;

private:
    QTemporaryDir m_dir;
};

// The process's peak resident memory so far, in KiB; -1 when the system does not say.
long PeakKiB();

// Answers every modal splash as if its timer ran out; then runs afterwards, if given.
void answerSplash(std::function<void()> afterwards = {});

} // namespace bench
