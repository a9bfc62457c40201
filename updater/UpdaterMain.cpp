// The updater's entry: the application titled "Updater", the update dialog, the message loop.
#include "UpdaterMain.h"

#include "Main.h"

#include "Application.h"

#include <QElapsedTimer>
#include <QIcon>
#include <csignal>
#include <exception>

int UpdaterMain(int argc, char** argv)
{
    // A file-size limit must make a write fail with its error, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    platform::TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Updater"));
    app.setWindowIcon(QIcon(QStringLiteral(":/updater/icon.svg")));
    platform::RunGuarded([&app] {
        auto* dlg = new TUpdateDlg;
        if (!dlg->Ended())
            dlg->show();
        app.exec();
        delete dlg;
        // A request cut off by the end (Cancel during a download) winds down within moments;
        // let it finish before the application object goes.
        QElapsedTimer timer;
        timer.start();
        // Deferred deletes are not run outside exec() unless asked for.
        while (THTTPGetThread::Running() > 0 && timer.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    });
    return 0;
}
