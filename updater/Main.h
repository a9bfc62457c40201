#pragma once
// TUpdateDlg, the updater's only window: checks the version file, downloads the new program into
// the temporary program file, replaces the program file with it and offers to start it.
#include "Httpget.h"
#include "ui_Main.h"

#include <QCoreApplication>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QMenu;
namespace platform {
class InstanceLock;
}

class TUpdateDlg : public QDialog, public Ui::TUpdateDlg {
    Q_OBJECT
public:
    // Arguments: the program's command line without the program name.
    explicit TUpdateDlg(QWidget* Owner = nullptr, const QStringList& Arguments = QCoreApplication::arguments().mid(1));
    ~TUpdateDlg() override;

    THTTPGet* CheckVersion = nullptr;
    THTTPGet* Downloader = nullptr;

    void CheckVersionDoneString(QObject* Sender, const QByteArray& Result);
    void CheckVersionError(QObject* Sender);
    void DownloaderProgress(QObject* Sender, qint32 TotalSize, qint32 Readed);
    void DownloaderDoneFile(QObject* Sender, const QString& FileName, qint32 FileSize);
    void DownloaderError(QObject* Sender);
    void CancelClick();
    void FormCloseQuery(QObject* Sender, bool& CanClose);
    // The window's system-menu commands (on Linux: the dialog's context menu and Alt+Space).
    void WMSysCommand(quintptr WParam);
    static constexpr quintptr SC_ABOUT = 0x1000;
    static constexpr quintptr SC_MOVE = 0xF010;

    QMenu* SystemMenu() const { return m_systemMenu; }
    qint32 PercentDone() const { return m_percentDone; }
    // True once the updater has been told to end; later events no longer reach the handlers.
    bool Ended() const { return m_ended; }

    // The program path with its extension replaced by "~.tmp".
    static QString TempProgramFile(const QString& program);
    // Whether current sorts before fetched as unsigned byte strings.
    static bool UpdateAvailable(const QByteArray& current, const QByteArray& fetched);
    // The file the program path leads to, links followed: the one the download replaces, so a
    // link to the program stays a link and the download lies beside the real file.
    static QString ProgramFileOnDisk(const QString& program);
    // Keeps the old program under its "~.old" name, then moves the download over the program in
    // one rename and drops the kept one; on failure nothing has moved and failure holds the
    // message for the user.
    bool ReplaceProgramFile(const QString& program, const QString& download, QString& failure);
    // The rename that puts the download in the program's place; tests make it fail.
    std::function<bool(const QString& from, const QString& to)> RenameFile;
    // rename(2): replaces to in one step, or fails and changes nothing.
    static bool RenameOver(const QString& from, const QString& to);

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void reject() override;

private:
    void EndUpdater();
    // Shows text in an error box, then ends the updater.
    void EndWithError(const QString& text);
    int Message(const QString& text, const QString& caption, bool error, int buttons);
    static bool KeepOldProgram(const QString& program, const QString& aside);

    QString UpdaterTitle;
    qint32 m_percentDone = 0;
    QStringList m_args;
    QString m_programFile;
    bool m_ended = false;
    QMenu* m_systemMenu = nullptr;
    // Held from the arguments' check to the end of the updater.
    std::unique_ptr<platform::InstanceLock> m_lock;
};

extern TUpdateDlg* UpdateDlg;
