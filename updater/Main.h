#pragma once
// TUpdateDlg, the updater's only window: checks the version file, downloads the new program into
// the temporary program file, replaces the program file with it and offers to start it.
#include "Httpget.h"
#include "ui_Main.h"

#include <QCoreApplication>
#include <QDialog>
#include <QStringList>
#include <functional>

class QMenu;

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
    // Moves the old program aside, the download in, and deletes the old one; on failure the old
    // program is put back and failure holds the message for the user.
    bool ReplaceProgramFile(const QString& program, const QString& download, QString& failure);
    // The renames the replace makes; tests make one fail.
    std::function<bool(const QString& from, const QString& to)> RenameFile;

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void reject() override;

private:
    void EndUpdater();
    // Shows text in an error box, then ends the updater.
    void EndWithError(const QString& text);
    int Message(const QString& text, const QString& caption, bool error, int buttons);

    QString UpdaterTitle;
    qint32 m_percentDone = 0;
    QStringList m_args;
    bool m_ended = false;
    QMenu* m_systemMenu = nullptr;
};

extern TUpdateDlg* UpdateDlg;
