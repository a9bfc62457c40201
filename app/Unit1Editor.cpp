// The main window: opening, editing and saving items; the idle rules; view toggles.
#include "CofferData.h"
#include "ItemFiles.h"
#include "Unit1.h"

#include "Application.h"
#include "Controls.h"
#include "ItemListModel.h"
#include "Dialogs.h"
#include "Docks.h"
#include "StatusBar.h"
#include "TextFile.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QSignalBlocker>
#include <exception>
#include <functional>
#include <optional>

namespace {

// Two-digit years fall within fifty years either side of the current year, as the original
// platform read them; Qt alone would put every one of them in the 1900s.
QDate IntoCenturyWindow(const QDate& parsed)
{
    const int base = QDate::currentDate().year() - 50;
    int year = parsed.year() % 100 + base / 100 * 100;
    if (year < base)
        year += 100;
    return QDate(year, parsed.month(), parsed.day());
}

// A date text read by the locale's short date rules, which take the year with two or four digits.
std::optional<QDate> ParseShortDate(const QString& text, const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString twoDigit = format;
    QString fourDigit = format;
    if (format.contains(QLatin1String("yyyy")))
        twoDigit.replace(QLatin1String("yyyy"), QLatin1String("yy"));
    else
        fourDigit.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    const QDate full = locale.toDate(text, fourDigit);
    if (full.isValid())
        return full;
    const QDate shortYear = locale.toDate(text, twoDigit);
    if (shortYear.isValid())
        return IntoCenturyWindow(shortYear);
    return std::nullopt;
}

QString ShownDate(const QString& stored)
{
    const QLocale locale;
    const std::optional<QDate> date = ParseShortDate(stored, locale);
    return date ? locale.toString(*date, QLocale::ShortFormat) : QStringLiteral("unknown");
}

void SetEnabled(std::initializer_list<QAction*> actions, bool on)
{
    for (QAction* action : actions)
        action->setEnabled(on);
}

} // namespace

void TMainFrm::ConnectEditorHandlers()
{
    ListView1->OnDblClick = std::bind_front(&TMainFrm::ListView1DblClick, this);
    ListView1->OnKeyDown = std::bind_front(&TMainFrm::ListView1KeyDown, this);
    ListView1->OnResize = std::bind_front(&TMainFrm::ListView1Resize, this);
    ApplicationEvents1->OnIdle = std::bind_front(&TMainFrm::ApplicationEvents1Idle, this);

    // The toggles hold a check that the handlers and the idle rules set themselves.
    for (QAction* toggle : {FocusCoffer, FocusBrowser, ViewTools})
        toggle->setCheckable(true);

    platform::ConnectClick(SaveMenu, this, &TMainFrm::SaveMenuClick);
    platform::ConnectClick(SaveBtn, this, &TMainFrm::SaveBtnClick);
    platform::ConnectClick(CutBtn, this, &TMainFrm::CutBtnClick);
    platform::ConnectClick(CopyBtn, this, &TMainFrm::CopyBtnClick);
    platform::ConnectClick(PasteBtn, this, &TMainFrm::PasteBtnClick);
    platform::ConnectClick(UndoBtn, this, &TMainFrm::UndoBtnClick);
    platform::ConnectClick(CutMenu, this, &TMainFrm::CutMenuClick);
    platform::ConnectClick(CopyMenu, this, &TMainFrm::CopyMenuClick);
    platform::ConnectClick(PasteMenu, this, &TMainFrm::PasteMenuClick);
    platform::ConnectClick(UndoMenu, this, &TMainFrm::UndoMenuClick);
    platform::ConnectClick(FocusCoffer, this, &TMainFrm::FocusCofferClick);
    platform::ConnectClick(FocusBrowser, this, &TMainFrm::FocusBrowserClick);
    platform::ConnectClick(ViewTools, this, &TMainFrm::ViewToolsClick);
    connect(PopupMenu1, &QMenu::aboutToShow, this, platform::Guarded(this, &TMainFrm::PopupMenu1Popup));
}

void TMainFrm::ListView1DblClick()
{
    const platform::TListItem entry = SelectedEntry();
    if (RearrangeMode || !entry)
        return;
    const QString title = entry->text(kTitle);
    const QString path = entry->text(kItemPath);
    // A line in Windows-1252 names its file by its own bytes, not by the text they read as.
    const QString stored = ItemList->ItemFile(entry.Index());

    // An entry whose path leads out of the coffers, or whose file is more than the editor takes,
    // is refused and kept: neither is damage that removing the entry would mend.
    const QString file = ItemFileOnDisk(stored);
    CheckCodeCapacity(file);

    // FileLabel takes the path only once the file has been read, so a failed open leaves Save
    // pointing at the item still in the editor, never at the file of the removed entry.
    QString text;
    try {
        text = platform::readTextFile(file).memoText();
    } catch (const std::exception&) {
        platform::MessageDlg(this,
                             QStringLiteral("Cannot load coffer item ") + ShownField(title)
                                 + QStringLiteral(".\nCoffer Data Structure may be damaged or invalid, or source "
                                                  "file does not exist.\nThis item will be removed from the coffer."),
                             QStringLiteral("Cannot Load File"), platform::MsgIcon::Error, platform::mbOK);
        DeleteCofferItem(false);
        return;
    }
    FileLabel->setText(path);
    m_openPath = path;
    m_openFile = stored;
    SourceFile->SetText(text);

    TitleLabel->setText(QStringLiteral(" ") + ShownField(title));
    setWindowTitle(QStringLiteral("Snippary [") + ShownField(title) + QStringLiteral("]"));
    AuthorLabel->setText(ShownField(entry->text(kAuthor)));
    const QString language = entry->text(kLanguage);
    CodeLang->setCurrentIndex(CodeLang->findText(language, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    CodeLang->setEditText(ShownField(language));
    Dated->setText(ShownDate(entry->text(kDate)));
    PageControl1->setCurrentWidget(TabSheet2);
    OpenItemIndex = entry.Index();
}

void TMainFrm::ListView1KeyDown(int key)
{
    if (!SelectedEntry())
        return;
    if (key == platform::VK_DELETE)
        DeleteCofferItem(true);
    if (key == platform::VK_RETURN)
        ListView1DblClick();
}

void TMainFrm::SaveMenuClick()
{
    const QString path = FileLabel->text();
    if (path.isEmpty())
        return;
    // The index has no escapes: refused before anything is written, so nothing is half saved.
    const QString language = CodeLang->currentText();
    if (BreaksIndexLine(language)) {
        platform::MessageDlg(this,
                             QStringLiteral("The Language field cannot hold a \"~\" or a line break.\n"
                                            "Please remove it to save the item."),
                             QStringLiteral("Invalid Field"), platform::MsgIcon::Warning, platform::mbOK);
        return;
    }
    platform::saveMemoText(ItemFileOnDisk(path == m_openPath ? m_openFile : path), SourceFile->Text());

    // The language goes only to the open item's own entry; the remembered position may name
    // another entry (or none) after deletes, moves and coffer switches.
    const int count = ItemList->Count();
    int entry = OpenItemIndex >= 0 && OpenItemIndex < count && ItemList->Field(OpenItemIndex, kItemPath) == path
                    ? OpenItemIndex
                    : -1;
    for (int i = 0; entry < 0 && i < count; ++i) {
        if (ItemList->Field(i, kItemPath) == path)
            entry = i;
    }
    // An empty field would merge with its neighbour when the line is read back; the entry keeps
    // the language it had. So it does when the box still shows the start of a long language: the
    // box holds no more than its start.
    if (entry >= 0 && !language.isEmpty() && language != ShownField(ItemList->Field(entry, kLanguage)))
        ItemList->setData(ItemList->index(entry, kLanguage), language);
}

void TMainFrm::SaveBtnClick()
{
    SaveMenuClick();
}

void TMainFrm::CutBtnClick()
{
    SourceFile->cut();
}

void TMainFrm::CopyBtnClick()
{
    SourceFile->copy();
}

void TMainFrm::PasteBtnClick()
{
    SourceFile->paste();
}

void TMainFrm::UndoBtnClick()
{
    SourceFile->undo();
}

void TMainFrm::CutMenuClick()
{
    CutBtnClick();
}

void TMainFrm::CopyMenuClick()
{
    CopyBtnClick();
}

void TMainFrm::PasteMenuClick()
{
    PasteBtnClick();
}

void TMainFrm::UndoMenuClick()
{
    UndoBtnClick();
}

// Every setter here leaves an unchanged state alone, so a run that changes nothing causes no
// event and the next idle waits for real input.
void TMainFrm::ApplicationEvents1Idle()
{
    const bool hasCoffer = !ChangeCoffer->currentText().isEmpty();
    const bool itemOpen = !FileLabel->text().isEmpty();

    // An open drop-down menu holds the keyboard while it is up; the editor is still the control
    // its commands act on when it had the focus as the menu opened.
    const bool editorFocused = SourceFile->hasFocus()
                               || (QApplication::activePopupWidget() && focusWidget() == SourceFile);
    SetEnabled({PasteBtn, PasteMenu, CutBtn, CopyBtn, FindBtn, CutMenu, CopyMenu, FindMenu},
               editorFocused && hasCoffer && itemOpen);

    SetEnabled({SaveMenu, SaveBtn, PrintMenu, PrintBtn, ExportMenu}, itemOpen);

    const bool cofferPage = TabPages->currentWidget() == CofferTab;
    FocusCoffer->setChecked(cofferPage);
    FocusBrowser->setChecked(!cofferPage);

    ViewTools->setChecked(Tools->isVisibleTo(this));

    const auto fitWidth = [](QWidget* edit, const QWidget* shell, const QWidget* panel) {
        const int width = std::max(0, shell->width() - panel->width());
        if (edit->width() != width)
            edit->resize(width, edit->height());
    };
    fitWidth(ChangeCoffer, ChangeCofferShell, Panel10);
    fitWidth(RenameIt, RenameWin, Panel14);

    const bool anyCoffer = ChangeCoffer->count() > 0;
    RemCoffer->setEnabled(anyCoffer);
    SpeedButton2->setEnabled(anyCoffer);

    const int entries = ItemList->Count();
    SetEnabled({Rearange, RearangeBtn, RearangePopup}, entries >= 2);

    const int editorTab = PageControl1->indexOf(TabSheet2);
    if (entries == 0) {
        PageControl1->setCurrentWidget(TabSheet1);
        if (PageControl1->isTabVisible(editorTab))
            PageControl1->setTabVisible(editorTab, false);
    } else if (!PageControl1->isTabVisible(editorTab)) {
        PageControl1->setTabVisible(editorTab, true);
    }

    if (hasCoffer)
        StatusBar->SetPanelText(1, QStringLiteral(" Active Coffer: ") + ChangeCoffer->currentText()
                                       + QStringLiteral(" with ") + QString::number(entries)
                                       + QStringLiteral(" items."));
    else
        StatusBar->SetPanelText(1, anyCoffer ? QStringLiteral(" There are no active coffers.")
                                             : QStringLiteral(" There are no coffers."));
}

void TMainFrm::ListView1Resize()
{
    ListView1->setColumnWidth(0, ListView1->width() - 6);
}

void TMainFrm::PopupMenu1Popup()
{
    const bool selected = SelectedEntry() != nullptr;
    DeleteCI->setEnabled(selected);
    RenameCI->setEnabled(selected);
}

void TMainFrm::FocusCofferClick()
{
    FocusCoffer->setChecked(true);
    FocusBrowser->setChecked(false);
    TabPages->setCurrentWidget(CofferTab);
}

void TMainFrm::FocusBrowserClick()
{
    FocusCoffer->setChecked(false);
    FocusBrowser->setChecked(true);
    TabPages->setCurrentWidget(BrowserTab);
}

void TMainFrm::ViewToolsClick()
{
    ViewTools->setChecked(!ViewTools->isChecked());
    Tools->setVisible(ViewTools->isChecked());
}
