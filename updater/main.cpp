// The updater's entry: the application titled "Updater", the update dialog, the message loop.
#include "Main.h"

#include "platform/Application.h"
#include "platform/Dialogs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <csignal>
#include <exception>

namespace {
// For whole-program tests only: answers message boxes from a comma-separated script of
// OK/Yes/No and logs each box's caption, so the updater runs without a user.
void installScriptedAnswers()
{
    const QByteArray script = qgetenv("RENEWLY_TEST_ANSWERS");
    if (script.isNull())
        return;
    static QList<QByteArray> answers = script.split(',');
    static const QString log = QString::fromLocal8Bit(qgetenv("RENEWLY_TEST_LOG"));
    platform::seams::setMessageResponder([](const platform::MessageRequest& r) {
        int answer = r.buttons & platform::mbNo ? platform::mbNo : platform::mbOK;
        QByteArray given = "(none)";
        if (!answers.isEmpty()) {
            given = answers.takeFirst().trimmed();
            answer = given == "Yes" ? platform::mbYes : given == "No" ? platform::mbNo : platform::mbOK;
        }
        QFile f(log);
        if (!log.isEmpty() && f.open(QIODevice::Append)) {
            f.write(r.caption.toUtf8() + " -> " + given + "\n");
        }
        return answer;
    });
}
} // namespace

int main(int argc, char** argv)
{
    // A file-size limit must make a write fail with its error, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    platform::TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Updater"));
    app.setWindowIcon(QIcon(QStringLiteral(":/updater/icon.svg")));
    installScriptedAnswers();
    try {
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
    } catch (const std::exception& e) {
        app.ShowException(e);
    }
    return 0;
}
