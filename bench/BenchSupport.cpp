/*
 * Implements the benchmark helpers: a work folder made current before the main window reads its
 * files, a modal responder that runs the splash's timer three times and then returns the splash's
 * result, and a reader of the peak resident memory from /proc.
 */
#include "BenchSupport.h"

#include "Splash.h"

#include "Application.h"
#include "Dialogs.h"

#include <QDir>
#include <fstream>

namespace bench {

WorkFolder::WorkFolder(platform::TApplication& app)
{
    QDir::setCurrent(m_dir.path());
    app.SetExeName(m_dir.filePath(QStringLiteral("snippary")));
}

void WorkFolder::write(const QString& name, const std::string& bytes) const
{
    std::ofstream(file(name).toStdString(), std::ios::binary) << bytes;
}

void answerSplash(std::function<void()> afterwards)
{
    platform::seams::setModalResponder([afterwards = std::move(afterwards)](QDialog* form) {
        auto* splash = qobject_cast<TSplashDlg*>(form);
        for (int i = 0; i < 3; ++i)
            splash->Timer1Timer();
        if (afterwards)
            afterwards();
        return splash->result();
    });
}

long PeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

} // namespace bench
