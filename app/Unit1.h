#pragma once
// TMainFrm, the main window: the coffer list, the editor pane, the file browser and every command.
// Handlers are split by concern into companion files of this unit:
//   Unit1.cpp         construction of the window and its command table, the connect block
//   Unit1Index.cpp    the coffer index: SplitString, LoadCofferData, RebuildCofferData, DeleteCofferItem,
//                     SaveCofferIndex
//   Unit1Startup.cpp  InitMainFrm (start-up) and FormClose (shut-down)
//   Unit1Editor.cpp   opening, editing and saving items; the idle rules; view toggles
//   Unit1Items.cpp    renaming, deleting and rearranging entries
//   Unit1Coffers.cpp  creating, switching and removing coffers
//   Unit1Add.cpp      adding items; the language manager command
//   Unit1Print.cpp    printing, export and find
//   Unit1Help.cpp     the Help commands: help notice, about box, feedback wizard, updater
//   Unit1Settings.cpp the settings dialog command and the "settings" restart check
//   Unit1Operations.cpp  the operations the dialogs call (declared in MainOperations.h)
#include "MainOperations.h"
#include "ui_Unit1.h"

#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <optional>

class ItemListModel;
class QPlainTextEdit;

namespace platform {
class TApplicationEvents;
class TFindDialog;
class TTBDock;
} // namespace platform

class TMainFrm : public QMainWindow, public Ui::TMainFrm, public TMainFrmOperations {
    Q_OBJECT
public:
    explicit TMainFrm(QWidget* owner = nullptr);
    ~TMainFrm() override;

    // --- The coffer index (Unit1Index.cpp) ---
    static void SplitString(const QString& text, const QString& delimiters, QStringList& pieces);
    void LoadCofferData(const QString& path);
    void RebuildCofferData();
    void DeleteCofferItem(bool confirm);
    // The index save, the one way csData reaches a file: RebuildCofferData, then csData written to
    // the active coffer's index file (none while no coffer is active). A line appended goes after
    // the list's lines; should the write fail, csData holds the list's lines again.
    void SaveCofferIndex(const std::optional<QString>& appended = std::nullopt);
    // The active coffer's index file name: ChangeCoffer's text + ".cdb".
    QString CofferIndexPath() const;
    // The list's selected entry, or a null entry.
    platform::TListItem SelectedEntry() const;

    // --- Operations the dialogs call (MainOperations.h) ---
    QStringList CofferNames() const override;
    QString ActiveCoffer() const override;
    void SetCoffers(const QStringList& names, int active) override;
    void AddCoffer(const QString& name) override;
    void ShowNoItem() override;
    QStringList EntryFields(int field) const override;
    void AppendIndexLine(const QString& line) override;
    void ShowEditorPage() override;
    void LanguagesChanged(const QStringList& languages) override;
    void ShowBrowserTab() override;
    void StartParamCheck() override;
    // In Unit1Startup.cpp, beside the shut-down that writes the same files.
    void SaveDataFiles() override;
    TViewSettings ViewSettings() const override;
    void SetViewSettings(const TViewSettings& view) override;

    // --- Start-up and shut-down (Unit1Startup.cpp) ---
    void InitMainFrm();
    // The shut-down. A failed write throws, and the close is abandoned.
    void FormClose();
    void TBItem1Click();
    // Width of the left pane (the LeftSide setting).
    int LeftSide() const;
    void SetLeftSide(int width);

    // --- Command and event handlers, defined in the companion files listed at the top ---
    void ListView1Click();
    void ListView1DblClick();
    void ListView1KeyDown(int key);
    void ListView1KeyPress(QChar key);
    void ListView1Resize();
    void ListView1DragOver(QObject* source, int x, int y, bool& accept);
    void ListView1DragDrop(QObject* source, int x, int y);
    void FormDragOver(QObject* source, int x, int y, bool& accept);
    void SaveMenuClick();
    void SaveBtnClick();
    void ApplicationEvents1Idle();
    void PopupMenu1Popup();
    void FocusCofferClick();
    void FocusBrowserClick();
    void ViewToolsClick();
    void CutBtnClick();
    void CopyBtnClick();
    void PasteBtnClick();
    void UndoBtnClick();
    void CutMenuClick();
    void CopyMenuClick();
    void PasteMenuClick();
    void UndoMenuClick();
    void DeleteCIClick();
    void RenameCIClick();
    void DoRenameClick();
    void RenameItKeyDown(int key);
    void SpeedButton4Click();
    void RearangeClick();
    void RearangeBtnClick();
    void RearangePopupClick();
    void NewBtnClick();
    void TBItem2Click();
    void Label10Click();
    void AddFromFileClick();
    void FileBrowserDblClick();
    void TBItem4Click();
    void NewCofferClick();
    void SpeedButton1Click();
    void Label8Click();
    void RemCofferClick();
    void SpeedButton2Click();
    void ChangeCofferChange();
    void WelcomeCofferChange();
    void ExportMenuClick();
    void TBItem7Click();
    void PrintMenuClick();
    void PrintBtnClick();
    void FindMenuClick();
    void FindBtnClick();
    void FindFind();
    // --- Printing, export and find (Unit1Print.cpp) ---
    // Replaces every tab of the memo's lines by fill characters up to the next multiple of width,
    // and gives back the lines it leaves in the memo.
    QStringList ExpandTabs(QPlainTextEdit* memo, int width, QChar fill);
    void PrintCurrentItem();
    // Draws the current page's footer; the band takes the footer's top and bottom.
    void PrintPageFooter(QRect& band, int lh);

    void TBItem15Click();
    void ChkParamStrTimer();
    void TBItem3Click();
    void TBItem16Click();
    void Label12Click();
    void ChkUpdateClick();
    void TBItem8Click();
    void TBItem13Click();
    // The whole answer to a help request: a notice that no help exists yet.
    void ShowHelpNotice();

    // --- Components without a window ---
    platform::TApplicationEvents* ApplicationEvents1 = nullptr;
    QTimer* ChkParamStr = nullptr;
    platform::TTBDock* DockTop = nullptr;
    platform::TTBDock* DockBottom = nullptr;
    platform::TTBDock* DockLeft = nullptr;
    platform::TTBDock* DockRight = nullptr;
    platform::TFindDialog* Find = nullptr;
    // The entries ListView1 shows: the lines of csData, read in place.
    ItemListModel* ItemList = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    int m_leftSide = 200;
    // FileLabel's path at the last open, and the item file as it is reached: by the index line's
    // own bytes where the path shows their Windows-1252 text.
    QString m_openPath;
    QString m_openFile;
    void BuildCommands();
    void ConnectHandlers();
    // Each companion file connects the handlers it defines.
    void ConnectEditorHandlers();
    void ConnectItemHandlers();
    void ConnectCofferHandlers();
    void ConnectAddHandlers();
    void ConnectPrintHandlers();
    void ConnectHelpHandlers();
    void ConnectSettingsHandlers();
};

// A field of an entry as the list, the title panel, the caption and the rename bar show it.
QString ShownField(const QString& field);

extern TMainFrm* MainFrm;
// While on, a click in the list starts a drag and opening an item is refused.
extern bool RearrangeMode;
// List position of the item opened last.
extern int OpenItemIndex;
