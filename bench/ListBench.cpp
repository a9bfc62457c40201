// The item list at scale, one measurement per process so every figure is a fresh process's:
//   list_bench load N            LoadCofferData of an N-line index (first load of the process)
//   list_bench floor-sv N        one read() and a std::string_view split of the same file
//   list_bench floor-qstring N   the same plus a QString for every field
//   list_bench start N           the main window's start-up after the splash with N items (0: an
//                                empty folder); prints the process's peak memory after it too
//   list_bench close N           FormClose after one entry was renamed
//   list_bench close-unsettled N the same with the index written just before the load, so the
//                                close encodes every line and compares it with the file
//   list_bench floor-close N     the same index bytes through a temporary file, fsync and rename
//   list_bench floor-close-unsettled N   the same without waiting
//   list_bench find              first FindFind after opening, and after an edit, of a 10 MB item,
//                                each beside QString::indexOf over the same text
// load, start, close and floor-close wait before they start until the index is settled (written longer ago than
// the settling time, as one from an earlier session is), so a load also lays out where its lines lie.
// Each prints "name: value" lines; bench/run-list-bench.sh runs them in turn, A and B alternating.
#include "BenchSupport.h"
#include "ItemListModel.h"
#include "Unit1.h"

#include "Application.h"
#include "CodeMemo.h"
#include "Dialogs.h"
#include "FindDialog.h"

#include <QElapsedTimer>
#include <QTextCursor>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// About 100 bytes a line, every second one with letters outside ASCII, as real coffers hold.
void writeIndex(const QString& path, int lines)
{
    std::ofstream out(path.toStdString(), std::ios::binary);
    for (int i = 0; i < lines; ++i) {
        if (i % 2)
            out << "Sortierung Nummer " << i
                << " für Größen~Jürgen Müller-Lüdenscheid~C++~12/31/01~coffers\\Big\\Sortierung " << i << ".cci\r\n";
        else
            out << "Bubble sort number " << i << " of the team~Some Author Name~Pascal~12/31/01~coffers\\Big\\Bubble "
                << i << ".cci\r\n";
    }
}

// Time stamps vouch for a file only once the file system's clock has moved on past them
// (AtomicFile::SettledIdentity).
void settle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
}

double ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

std::string readAll(const char* path)
{
    const int fd = ::open(path, O_RDONLY);
    struct stat st {};
    ::fstat(fd, &st);
    std::string bytes(size_t(st.st_size), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    return bytes;
}

// The floor: lines and their "~" fields as views into the bytes read.
template <class Field>
size_t splitFloor(const std::string& bytes, Field&& field)
{
    size_t rows = 0;
    const std::string_view all(bytes);
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        for (size_t f = 0; f <= line.size();) {
            size_t t = line.find('~', f);
            if (t == std::string_view::npos)
                t = line.size();
            if (t > f)
                field(line.substr(f, t - f));
            f = t + 1;
        }
        ++rows;
        start = end + 1;
    }
    return rows;
}

std::unique_ptr<TMainFrm> startMainFrm(double* afterSplashMs = nullptr)
{
    QElapsedTimer timer;
    bench::answerSplash([&timer] { timer.start(); });
    auto frm = std::make_unique<TMainFrm>();
    if (afterSplashMs)
        *afterSplashMs = ms(timer);
    return frm;
}

int run(const std::string& mode, int lines, bench::WorkFolder& dir)
{
    const QString index = dir.file(QStringLiteral("Big.cdb"));
    if (mode != "find" && mode != "start")
        writeIndex(index, lines);

    if (mode == "floor-sv" || mode == "floor-qstring") {
        const bool strings = mode == "floor-qstring";
        QElapsedTimer timer;
        timer.start();
        const std::string bytes = readAll(index.toLocal8Bit().constData());
        std::vector<std::string_view> views;
        std::vector<QString> fields;
        const size_t rows = splitFloor(bytes, [&](std::string_view f) {
            if (strings)
                fields.push_back(QString::fromUtf8(f.data(), qsizetype(f.size())));
            else
                views.push_back(f);
        });
        std::printf("ms: %.2f\nrows: %zu\n", ms(timer), rows);
        return 0;
    }
    if (mode == "load") {
        settle();
        auto frm = startMainFrm();
        QElapsedTimer timer;
        timer.start();
        frm->LoadCofferData(index);
        std::printf("ms: %.2f\nrows: %d\n", ms(timer), frm->ItemList->Count());
        return 0;
    }
    if (mode == "start") {
        if (lines > 0) {
            writeIndex(index, lines);
            dir.write(QStringLiteral("coffers.lst"), "Big\r\n");
            settle();
        }
        const long before = bench::PeakKiB();
        double afterSplash = 0;
        auto frm = startMainFrm(&afterSplash);
        frm->show();
        QElapsedTimer shown;
        shown.start();
        QCoreApplication::processEvents();
        std::printf("ms: %.2f\nfirst paint ms: %.2f\npeak MB: %.1f\nbefore MB: %.1f\nrows: %d\n",
                    afterSplash + ms(shown), ms(shown), double(bench::PeakKiB()) / 1024.0, double(before) / 1024.0,
                    frm->ItemList->Count());
        return 0;
    }
    if (mode == "close" || mode == "close-unsettled") {
        dir.write(QStringLiteral("coffers.lst"), "Big\r\n");
        if (mode == "close")
            settle();
        auto frm = startMainFrm();
        frm->show();
        QCoreApplication::processEvents();
        const QModelIndex middle = frm->ItemList->index(frm->ItemList->Count() / 2, 0);
        frm->ItemList->setData(middle, middle.data().toString() + QStringLiteral(" (renamed)"));
        QElapsedTimer timer;
        timer.start();
        frm->FormClose();
        std::printf("ms: %.2f\nrows: %d\n", ms(timer), frm->ItemList->Count());
        return 0;
    }
    if (mode == "floor-close" || mode == "floor-close-unsettled") {
        if (mode == "floor-close")
            settle();
        const std::string bytes = readAll(index.toLocal8Bit().constData());
        QElapsedTimer timer;
        timer.start();
        const std::string temp = index.toStdString() + ".tmp";
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        ok = ok && ::rename(temp.c_str(), index.toLocal8Bit().constData()) == 0;
        std::printf("ms: %.2f\nok: %d\n", ms(timer), int(ok));
        return 0;
    }
    if (mode == "find") {
        auto frm = startMainFrm();
        platform::seams::setMessageResponder([](const platform::MessageRequest&) { return int(platform::mbOK); });
        const QString needle = QStringLiteral("needle_at_the_end");
        QString text;
        for (int i = 0; text.size() < 10'000'000; ++i)
            text += QStringLiteral("\tint value_%1 = compute(%1, other_%1);\t// keeps the running total of it\n")
                        .arg(i);
        text += needle;
        frm->Find->SetFindText(needle);
        for (int round = 0; round < 5; ++round) {
            frm->SourceFile->SetText(text);
            QElapsedTimer timer;
            timer.start();
            frm->FindFind();
            const double afterOpen = ms(timer);
            QTextCursor cursor(frm->SourceFile->document());
            cursor.setPosition(1000);
            cursor.insertText(QStringLiteral("x"));
            timer.restart();
            frm->FindFind();
            const double afterEdit = ms(timer);
            const QString plain = text;
            timer.restart();
            const qsizetype at = plain.indexOf(needle);
            const double floor = ms(timer);
            if (at < 0 || frm->SourceFile->textCursor().selectedText() != needle)
                return 1;
            std::printf("after open ms: %.2f\nafter edit ms: %.2f\nindexOf ms: %.2f\n", afterOpen, afterEdit, floor);
        }
        return 0;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: list_bench MODE [LINES]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::TApplication app(argc, argv);
    bench::WorkFolder dir(app);
    return run(argv[1], argc > 2 ? std::atoi(argv[2]) : 0, dir);
}
