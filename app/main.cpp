// Snippary's entry: the application object, the forms in their creation order, the message loop.
#include "Forms.h"
#include "Settings.h"

#include "Application.h"
#include "Dialogs.h"
#include "InstanceLock.h"

#include <QDir>
#include <csignal>

int main(int argc, char** argv)
{
    // A file-size limit must make a write fail with its error, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    platform::TApplication app(argc, argv);
    // Two instances on one working folder write away each other's changes. The instance that a
    // settings restart starts waits for the one that started it to end.
    const QString folder = QDir::toNativeSeparators(QDir::currentPath());
    const platform::InstanceLock lock(QDir::currentPath(),
                                      QDir::current().absoluteFilePath(QStringLiteral("snippary.lock")),
                                      StartedForSettings() ? 10000 : 0);
    if (lock.HeldElsewhere()) {
        platform::MessageDlg(nullptr,
                             QStringLiteral("Snippary is already running with the data in this folder:\n\n %1\n\n"
                                            "Please use the Snippary window that is open; this one closes now.")
                                 .arg(folder),
                             QStringLiteral("Already Running"), platform::MsgIcon::Warning, platform::mbOK);
        return 0;
    }
    if (!lock.Held()) {
        platform::MessageDlg(
            nullptr,
            QStringLiteral(
                "Snippary cannot make sure that it is the only one working with the data "
                "in this folder:\n\n %1\n\nIt cannot be locked: %2.\n\nTwo Snippary windows on the same data "
                "would undo each other's changes, so this one closes now.")
                .arg(folder, lock.ErrorString()),
            QStringLiteral("Cannot Lock The Data"), platform::MsgIcon::Error, platform::mbOK);
        return 0;
    }
    return RunSnippary(app);
}
