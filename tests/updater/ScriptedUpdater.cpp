// update.exe for whole-program tests: message boxes are answered from a comma-separated script
// of OK/Yes/No in UPDATER_TEST_ANSWERS, and each box's caption is logged to UPDATER_TEST_LOG,
// so the updater runs without a user.
#include "UpdaterMain.h"

#include "Dialogs.h"

#include <QFile>
#include <QList>

namespace {
void installScriptedAnswers()
{
    const QByteArray script = qgetenv("UPDATER_TEST_ANSWERS");
    if (script.isNull())
        return;
    static QList<QByteArray> answers = script.split(',');
    static const QString log = QString::fromLocal8Bit(qgetenv("UPDATER_TEST_LOG"));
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
    installScriptedAnswers();
    return UpdaterMain(argc, argv);
}
