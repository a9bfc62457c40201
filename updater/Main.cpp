#include "Main.h"

#include "About.h"
#include "Application.h"
#include "Dialogs.h"
#include "Files.h"
#include "IniFile.h"
#include "InstanceLock.h"
#include "ProgramFile.h"
#include "Shell.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QWindow>
#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

TUpdateDlg* UpdateDlg = nullptr;

namespace {
const QString NotEnoughParameters = QStringLiteral(
    "There are not enough parameters for the updater to continue.\nRenewly cannot be run directly.\nIt must be "
    "invoked with certian parameters.");
const QString NoUpdateInformation = QStringLiteral(
    "The data file containing the update information has been corrupted or is missing. Cannot continue.");
const QString InvalidVersionLength = QStringLiteral(
    "An error occured when trying to check for an update.\nReason:\n\n Invalid version length.");
const QString LatestVersion = QStringLiteral("You have the latest version of the software.");
const QString UpdateAvailableAsk = QStringLiteral("Yes! An update is available, would you like to download it?");
const QString VersionFileMissing = QStringLiteral(
    "An error occured when trying to check for an update.\nReason:\n\n Version file is nonexistant.");
const QString ConnectionLost = QStringLiteral(
    "An error occured when trying to download an update.\nReason:\n\n Connection to file was lost.");
const QString ReplaceProgramAsk = QStringLiteral(
    "The update to the program has finished downloading.\nWould you like to replace the old program with the new one?");
const QString ExitOpenPrograms = QStringLiteral("Please exit any open versions of the program before clicking OK.");
const QString RunUpdatedProgramAsk = QStringLiteral("Would you like to run the updated program now?");
const QString AbortUpdateAsk = QStringLiteral("Abort Update?");
const QString RunCaption = QStringLiteral("Run Program?");
const QString Null = QStringLiteral("null");
} // namespace

TUpdateDlg::TUpdateDlg(QWidget* Owner, const QStringList& Arguments)
    : QDialog(Owner), RenameFile(&TUpdateDlg::RenameOver), m_args(Arguments)
{
    UpdateDlg = this;
    setupUi(this);
    CheckVersion = new THTTPGet(this);
    CheckVersion->setObjectName(QStringLiteral("CheckVersion"));
    CheckVersion->OnDoneString = Method(this, &TUpdateDlg::CheckVersionDoneString);
    CheckVersion->OnError = Method(this, &TUpdateDlg::CheckVersionError);
    Downloader = new THTTPGet(this);
    Downloader->setObjectName(QStringLiteral("Downloader"));
    Downloader->BinaryData = true;
    Downloader->OnProgress = Method(this, &TUpdateDlg::DownloaderProgress);
    Downloader->OnDoneFile = Method(this, &TUpdateDlg::DownloaderDoneFile);
    Downloader->OnError = Method(this, &TUpdateDlg::DownloaderError);
    connect(Cancel, &QPushButton::clicked, this, platform::Guarded(this, &TUpdateDlg::CancelClick));

    // A fixed dialog with a system menu but no close, minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    setFixedSize(376, 119);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The system menu left after removing close, restore, maximise, minimise and size.
    m_systemMenu = new QMenu(this);
    m_systemMenu->setObjectName(QStringLiteral("SystemMenu"));
    connect(m_systemMenu->addAction(QStringLiteral("&Move")), &QAction::triggered, this,
            [this] { WMSysCommand(SC_MOVE); });
    m_systemMenu->addSeparator();
    connect(m_systemMenu->addAction(QStringLiteral("About...")), &QAction::triggered, this,
            [this] { WMSysCommand(SC_ABOUT); });
    auto* altSpace = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(altSpace, &QShortcut::activated, this, [this] { m_systemMenu->popup(mapToGlobal(QPoint(0, 0))); });

    if (m_args.size() < 2) {
        EndWithError(NotEnoughParameters);
        return;
    }
    // Two updaters of one program would share its temporary file and replace it twice; the file a
    // link leads to is the program, whichever name each updater was given.
    const QString program = m_args.at(1);
    m_programFile = ProgramFileOnDisk(program);
    m_lock = std::make_unique<platform::InstanceLock>(m_programFile,
                                                      platform::changeFileExt(m_programFile, QStringLiteral("~.lock")));
    if (m_lock->HeldElsewhere()) {
        EndWithError(QStringLiteral("Another update of this program is already running:\n\n ") + program
                     + QStringLiteral("\n\nThis updater cannot continue."));
        return;
    }
    if (!m_lock->Held()) {
        EndWithError(QStringLiteral("The program to update cannot be locked against another update:\n\n ") + program
                     + QStringLiteral("\n\n") + m_lock->ErrorString()
                     + QStringLiteral(".\n\nThis updater cannot continue."));
        return;
    }

    auto* app = platform::TApplication::instance();
    const QString exe = app ? app->ExeName() : QCoreApplication::applicationFilePath();
    QString appTitle, versionFile, downloadFile;
    {
        const platform::TIniFile ini(platform::changeFileExt(exe, QStringLiteral(".ini")));
        appTitle = ini.ReadString(QStringLiteral("Updater"), QStringLiteral("AppTitle"), QString());
        versionFile = ini.ReadString(QStringLiteral("Updater"), QStringLiteral("VersionFile"), Null);
        downloadFile = ini.ReadString(QStringLiteral("Updater"), QStringLiteral("DownloadFile"), Null);
    }

    UpdaterTitle = appTitle + QStringLiteral(" Updater...");
    if (app)
        app->SetTitle(UpdaterTitle);
    UpdateDlg->setWindowTitle(UpdaterTitle);
    CheckVersion->Agent = UpdaterTitle;
    CheckVersion->URL = versionFile;
    Downloader->Agent = UpdaterTitle;
    Downloader->URL = downloadFile;
    Downloader->FileName = TempProgramFile(m_programFile);

    if (versionFile == Null || downloadFile == Null) {
        EndWithError(NoUpdateInformation);
        return;
    }
    Status->setText(QStringLiteral("Checking for update..."));
    CheckVersion->GetString();
}

TUpdateDlg::~TUpdateDlg()
{
    if (UpdateDlg == this)
        UpdateDlg = nullptr;
}

QString TUpdateDlg::TempProgramFile(const QString& program)
{
    return platform::changeFileExt(program, QStringLiteral("~.tmp"));
}

bool TUpdateDlg::UpdateAvailable(const QByteArray& current, const QByteArray& fetched)
{
    return std::lexicographical_compare(current.begin(), current.end(), fetched.begin(), fetched.end(),
                                        [](char a, char b) { return uchar(a) < uchar(b); });
}

int TUpdateDlg::Message(const QString& text, const QString& caption, bool error, int buttons)
{
    return platform::MessageDlg(this, text, caption, error ? platform::MsgIcon::Error : platform::MsgIcon::None,
                                buttons);
}

void TUpdateDlg::EndWithError(const QString& text)
{
    Message(text, QStringLiteral("Error"), true, platform::mbOK);
    EndUpdater();
}

void TUpdateDlg::EndUpdater()
{
    m_ended = true;
    // Like a terminate request: the loop stops once the running handler has returned.
    // Only a running message loop is ended; in-process tests run none.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            if (QThread::currentThread()->loopLevel() > 0)
                QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

void TUpdateDlg::CheckVersionDoneString(QObject* /*Sender*/, const QByteArray& Result)
{
    if (m_ended)
        return;
    qint32 fetched = 0;
    // A text that is no number gets the same answer as one of the wrong length.
    if (Result.size() > 2 || !StrToInt32(Result, fetched)) {
        EndWithError(InvalidVersionLength);
        return;
    }
    if (!UpdateAvailable(m_args.at(0).toLocal8Bit(), QByteArray::number(fetched))) {
        Message(LatestVersion, QStringLiteral("Latest Version"), false, platform::mbOK);
        EndUpdater();
        return;
    }
    if (Message(UpdateAvailableAsk, RunCaption, false, platform::mbYes | platform::mbNo) == platform::mbYes)
        Downloader->GetFile();
    else
        EndUpdater();
}

void TUpdateDlg::CheckVersionError(QObject* /*Sender*/)
{
    if (m_ended)
        return;
    EndWithError(VersionFileMissing);
}

void TUpdateDlg::DownloaderProgress(QObject* /*Sender*/, qint32 TotalSize, qint32 Readed)
{
    if (TotalSize <= 0) {
        // Nothing to measure against: a busy bar and no made-up percentage.
        Progress->setRange(0, 0);
        m_percentDone = 0;
    } else {
        Progress->setRange(0, TotalSize);
        Progress->setValue(std::clamp(Readed, 0, TotalSize));
        m_percentDone = qint32(qint64(Readed) * 100 / TotalSize);
    }
    DownloadStatus->setText(QStringLiteral("Updating: %1% Done...").arg(m_percentDone));
    Status->setText(QStringLiteral("Updating..."));
}

QString TUpdateDlg::ProgramFileOnDisk(const QString& program)
{
    const QString file = platform::canonicalPath(program);
    // A path that leads to no file (missing, a dangling link, a loop) stays as given: the
    // replace then finds no program there and says so.
    return file.isEmpty() ? program : file;
}

bool TUpdateDlg::RenameOver(const QString& from, const QString& to)
{
    // rename(2) and nothing else: QFile::rename copies when the rename fails, and a copy cut
    // short would leave half a program under the program's name.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool TUpdateDlg::KeepOldProgram(const QString& program, const QString& aside)
{
    const QByteArray from = QFile::encodeName(program), to = QFile::encodeName(aside);
    ::unlink(to.constData());
    // A second name for the same file costs nothing; a file system without links gets a copy.
    return ::link(from.constData(), to.constData()) == 0 || QFile::copy(program, aside);
}

bool TUpdateDlg::ReplaceProgramFile(const QString& program, const QString& download, QString& failure)
{
    const QString& target = program;
    const QString& source = download;
    const QString aside = platform::changeFileExt(target, QStringLiteral("~.old"));
    failure = QStringLiteral("The program was not replaced; the old program is unchanged.\n"
                             "The downloaded update was kept in:\n\n ")
              + download;
    // The new program must start as the old one did: exactly its mode bits. Qt's permission
    // flags would fold in root's access and turn a read-only program writable.
    struct stat old {};
    if (::stat(QFile::encodeName(target).constData(), &old) != 0
        || ::chmod(QFile::encodeName(source).constData(), old.st_mode & 07777) != 0)
        return false;
    // The old program stays under a second name until the new one has taken its place in one
    // step; at no moment is the program's name without a whole program.
    if (!KeepOldProgram(target, aside))
        return false;
    if (!RenameFile(source, target)) {
        ::unlink(QFile::encodeName(aside).constData());
        return false;
    }
    ::unlink(QFile::encodeName(aside).constData()); // a leftover copy does no harm
    failure.clear();
    return true;
}

void TUpdateDlg::DownloaderDoneFile(QObject* /*Sender*/, const QString& FileName, qint32 /*FileSize*/)
{
    if (m_ended)
        return;
    // A server that answers with a page (a captive portal, say) sends no program, and a download
    // cut short sends half of one: neither may take the program's place, nor stay behind as one.
    if (!IsWholeProgramForThisMachine(FileName)) {
        QFile::remove(FileName);
        EndWithError(ConnectionLost);
        return;
    }
    Cancel->setEnabled(false);
    Status->setText(QStringLiteral("Download complete... Cleaning up..."));
    if (Message(ReplaceProgramAsk, QStringLiteral("Replace?"), false, platform::mbYes | platform::mbNo)
        != platform::mbYes) {
        EndUpdater();
        return;
    }
    Message(ExitOpenPrograms, QStringLiteral("Close Program"), false, platform::mbOK);
    QString failure;
    if (!ReplaceProgramFile(m_programFile, FileName, failure)) {
        EndWithError(failure);
        return;
    }
    // Started by the name it was given, as the user knows it.
    if (Message(RunUpdatedProgramAsk, RunCaption, false, platform::mbYes | platform::mbNo) == platform::mbYes)
        platform::ShellExecute(this, m_args.at(1));
    EndUpdater();
}

void TUpdateDlg::DownloaderError(QObject* /*Sender*/)
{
    if (m_ended)
        return;
    EndWithError(ConnectionLost);
}

void TUpdateDlg::CancelClick()
{
    if (Message(AbortUpdateAsk, QStringLiteral("Abort"), false, platform::mbYes | platform::mbNo) == platform::mbYes)
        EndUpdater();
}

void TUpdateDlg::FormCloseQuery(QObject* /*Sender*/, bool& CanClose)
{
    if (m_percentDone == 100)
        CanClose = true;
    else
        CanClose = Message(AbortUpdateAsk, QStringLiteral("Abort"), false, platform::mbYes | platform::mbNo)
                   == platform::mbYes;
}

void TUpdateDlg::closeEvent(QCloseEvent* event)
{
    if (m_ended) {
        event->accept();
        return;
    }
    bool canClose = true;
    FormCloseQuery(this, canClose);
    if (canClose) {
        EndUpdater();
        event->accept();
    } else {
        event->ignore();
    }
}

void TUpdateDlg::reject()
{
    // Escape does not close the dialog: Cancel is the default button, not a cancel button.
}

void TUpdateDlg::contextMenuEvent(QContextMenuEvent* event)
{
    m_systemMenu->popup(event->globalPos());
}

void TUpdateDlg::WMSysCommand(quintptr WParam)
{
    if (WParam == SC_ABOUT) {
        updater::AboutDlg = new updater::TAboutDlg(this);
        platform::ShowModal(updater::AboutDlg);
        return;
    }
    if (WParam == SC_MOVE) {
        if (QWindow* window = windowHandle())
            window->startSystemMove();
    }
}
