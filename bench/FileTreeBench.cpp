// A busy folder shown in the file browser or the open dialog, one measurement per process:
//   file_tree_bench browser N   N files shown in the file browser, folder expanded
//   file_tree_bench dialog N    the same folder shown in the open dialog
//   file_tree_bench floor N     one pass over the folder: readdir and a QString per name
// While another thread deletes every other file, and then makes them again, as a shell would,
// the GUI thread runs its event loop; each phase prints how long the list took to show the
// result after the other thread finished, the GUI thread's CPU time from the first change until
// then, and the longest the event loop was held by one pass (events handled without a return).
// Each prints "name: value" lines; bench/run-file-tree-bench.sh runs them in turn.
#include "Files.h"
#include "OpenFileDialog.h"
#include "SystemTreeView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// One name pattern for all, so every other file is every other row.
std::string nameOf(int i)
{
    char name[64];
    std::snprintf(name, sizeof name, "Größe %d.c", i);
    return name;
}

void makeFiles(const std::string& folder, int n, int step, int first)
{
    for (int i = first; i < n; i += step) {
        const int fd = ::open((folder + '/' + nameOf(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
}

void removeFiles(const std::string& folder, int n, int step, int first)
{
    for (int i = first; i < n; i += step)
        ::unlink((folder + '/' + nameOf(i)).c_str());
}

double threadCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs `change` on another thread while the event loop runs, until `rows` gives `expected`.
void phase(const char* label, const std::function<void()>& change, const std::function<int()>& rows, int expected)
{
    double longestStall = 0;
    std::atomic<bool> done{false};
    QElapsedTimer sinceDone;
    const double cpuBefore = threadCpuMs();
    std::thread worker([&] {
        change();
        done = true;
    });
    // The result is looked for on a timer, so the pass that brings it is measured as well.
    bool timedDone = false;
    QElapsedTimer all;
    QElapsedTimer sinceTick;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        longestStall = std::max(longestStall, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
        if (done && !timedDone) {
            sinceDone.start();
            timedDone = true;
        }
        if ((done && rows() == expected) || all.elapsed() > 600000)
            loop.quit();
    });
    all.start();
    sinceTick.start();
    tick.start();
    loop.exec();
    const double settle = timedDone ? double(sinceDone.nsecsElapsed()) / 1e6 : 0;
    const double cpu = threadCpuMs() - cpuBefore;
    worker.join();
    std::printf("%s rows: %d\n", label, rows());
    std::printf("%s settle ms: %.1f\n", label, settle);
    std::printf("%s gui cpu ms: %.1f\n", label, cpu);
    std::printf("%s longest stall ms: %.1f\n", label, longestStall);
    std::fflush(stdout);
}

void waitFor(const std::function<bool()>& ready)
{
    QElapsedTimer all;
    all.start();
    while (!ready() && all.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void busyFolder(const QString& folder, int n, const std::function<int()>& rows)
{
    const std::string native = platform::nativePath(folder).toStdString();
    waitFor([&] { return rows() == n; });
    std::printf("shown rows: %d\n", rows());
    phase(
        "delete", [&] { removeFiles(native, n, 2, 0); }, rows, n / 2);
    phase(
        "make", [&] { makeFiles(native, n, 2, 0); }, rows, n);
}

int run(const std::string& mode, int n, const QString& folder)
{
    makeFiles(platform::nativePath(folder).toStdString(), n, 1, 0);
    if (mode == "floor") {
        QElapsedTimer timer;
        timer.start();
        DIR* dir = ::opendir(platform::nativePath(folder).constData());
        QStringList names;
        while (const dirent* e = ::readdir(dir))
            names << platform::pathFromNative(QByteArray(e->d_name));
        ::closedir(dir);
        std::printf("names: %lld\none pass ms: %.1f\n", static_cast<long long>(names.size()),
                    double(timer.nsecsElapsed()) / 1e6);
        return 0;
    }
    if (mode == "browser") {
        platform::TdfsSystemTreeView tree;
        tree.resize(400, 600);
        tree.show();
        tree.SetSelection(folder);
        tree.expand(tree.currentIndex());
        const QPersistentModelIndex at = tree.currentIndex();
        busyFolder(folder, n, [&] { return tree.model()->rowCount(at); });
        return 0;
    }
    if (mode == "dialog") {
        platform::TOpenFileForm form(nullptr, QStringLiteral("Open"), QStringLiteral("All Files (*.*)|*.*"), folder);
        form.show();
        const QListView* list = form.Files();
        busyFolder(folder, n, [&] { return list->model()->rowCount(list->rootIndex()); });
        return 0;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: file_tree_bench browser|dialog|floor [FILES]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    return run(argv[1], argc > 2 ? std::atoi(argv[2]) : 100000, dir.path());
}
