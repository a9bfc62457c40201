#pragma once
// What the dialogs may do to the main window: they change it only through these operations and
// include this header, never Unit1.h, so no dialog sees the main window's controls.
#include "FontDialog.h"

#include <QStringList>
#include <QTabWidget>

// The main window's look that the settings dialog shows and changes.
struct TViewSettings {
    // The editor's and the list's font.
    platform::TFont font;
    bool showLines = false;
    bool showButtons = false;
    // Both page controls light their tabs up under the pointer; read from the editor's.
    bool hotTrack = false;
    QTabWidget::TabPosition cofferTabs = QTabWidget::North;
    QTabWidget::TabPosition editorTabs = QTabWidget::North;
};

// The operations; TMainFrm is the one that has them (Unit1Operations.cpp).
class TMainFrmOperations {
public:
    // The coffer names as the selectors list them.
    virtual QStringList CofferNames() const = 0;
    // The active coffer's name; empty when none is active.
    virtual QString ActiveCoffer() const = 0;
    // Both selectors refilled with the names; active is a position in them, -1 for none.
    virtual void SetCoffers(const QStringList& names, int active) = 0;
    // The name appended to both selectors; the active coffer stays active.
    virtual void AddCoffer(const QString& name) = 0;
    // The list empty and the editor pane showing no item.
    virtual void ShowNoItem() = 0;
    // One field of every entry, in list order.
    virtual QStringList EntryFields(int field) const = 0;
    // The line appended to the active coffer's index: the index save with the line after the list's
    // lines, then the index file reloaded into the list. A failed write throws and leaves csData
    // as the list reads.
    virtual void AppendIndexLine(const QString& line) = 0;
    // The editor page in front.
    virtual void ShowEditorPage() = 0;
    // The language list was saved: the editor's language box offers these, keeping its text.
    virtual void LanguagesChanged(const QStringList& languages) = 0;
    // The file browser's tab in front of the left pane.
    virtual void ShowBrowserTab() = 0;
    // The splash is done: the check for a file named on the command line starts.
    virtual void StartParamCheck() = 0;
    // The data files the shut-down writes: the active coffer's index and the coffer list. A failed
    // write throws.
    virtual void SaveDataFiles() = 0;
    virtual TViewSettings ViewSettings() const = 0;
    virtual void SetViewSettings(const TViewSettings& view) = 0;

protected:
    ~TMainFrmOperations() = default;
};

// The main window's operations; nullptr while there is no main window.
TMainFrmOperations* MainOperations();
