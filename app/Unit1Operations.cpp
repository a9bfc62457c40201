// The main window: the operations the dialogs call to change it.
#include "MainOperations.h"

#include "CofferData.h"
#include "Unit1.h"

#include "FontDialog.h"
#include "ItemListModel.h"
#include "PageControl.h"
#include "SystemTreeView.h"

#include <QSignalBlocker>

namespace {
// The editor and the list draw in their text colour.
constexpr QPalette::ColorRole kTextRole = QPalette::Text;
} // namespace

TMainFrmOperations* MainOperations()
{
    return MainFrm;
}

QStringList TMainFrm::CofferNames() const
{
    QStringList names;
    for (int i = 0; i < ChangeCoffer->count(); ++i)
        names << ChangeCoffer->itemText(i);
    return names;
}

QString TMainFrm::ActiveCoffer() const
{
    return ChangeCoffer->currentText();
}

void TMainFrm::SetCoffers(const QStringList& names, int active)
{
    // Qt selects the first entry of a refilled selector; the active one is set after.
    ChangeCoffer->clear();
    ChangeCoffer->addItems(names);
    ChangeCoffer->setCurrentIndex(active);
    WelcomeCoffer->clear();
    WelcomeCoffer->addItems(names);
    WelcomeCoffer->setCurrentIndex(active);
}

void TMainFrm::AddCoffer(const QString& name)
{
    // Qt selects the first entry added to an empty selector; the new coffer stays unselected.
    const int active = ChangeCoffer->currentIndex();
    ChangeCoffer->addItem(name);
    ChangeCoffer->setCurrentIndex(active);
    WelcomeCoffer->clear();
    WelcomeCoffer->addItems(CofferNames());
    WelcomeCoffer->setCurrentIndex(active);
}

void TMainFrm::ShowNoItem()
{
    ItemList->Clear();
    TitleLabel->setText(QStringLiteral(" Snippary"));
    AuthorLabel->clear();
    Dated->clear();
    FileLabel->clear();
    CodeLang->clear();
    CodeLang->clearEditText();
    SourceFile->clear();
}

QStringList TMainFrm::EntryFields(int field) const
{
    QStringList texts;
    const int count = ItemList->Count();
    texts.reserve(count);
    for (int i = 0; i < count; ++i)
        texts << ItemList->Field(i, field);
    return texts;
}

void TMainFrm::AppendIndexLine(const QString& line)
{
    // After the list's lines, so a language that Save put into an entry reaches the file too.
    SaveCofferIndex(line);
    LoadCofferData(CofferIndexPath());
}

void TMainFrm::ShowEditorPage()
{
    PageControl1->setCurrentWidget(TabSheet2);
}

void TMainFrm::LanguagesChanged(const QStringList& languages)
{
    const QString shown = CodeLang->currentText();
    const QSignalBlocker quiet(CodeLang);
    CodeLang->clear();
    CodeLang->addItems(languages);
    CodeLang->setCurrentIndex(CodeLang->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive));
    CodeLang->setEditText(shown);
}

void TMainFrm::ShowBrowserTab()
{
    TabPages->setCurrentWidget(BrowserTab);
}

void TMainFrm::StartParamCheck()
{
    ChkParamStr->start();
}

TViewSettings TMainFrm::ViewSettings() const
{
    TViewSettings view;
    view.font = platform::FontOf(SourceFile, kTextRole);
    view.showLines = FileBrowser->ShowLines();
    view.showButtons = FileBrowser->ShowButtons();
    view.hotTrack = platform::HotTrack(PageControl1);
    view.cofferTabs = TabPages->tabPosition();
    view.editorTabs = PageControl1->tabPosition();
    return view;
}

void TMainFrm::SetViewSettings(const TViewSettings& view)
{
    platform::SetFont(SourceFile, view.font, kTextRole);
    platform::SetFont(ListView1, view.font, kTextRole);
    FileBrowser->SetShowLines(view.showLines);
    FileBrowser->SetShowButtons(view.showButtons);
    platform::SetHotTrack(PageControl1, view.hotTrack);
    platform::SetHotTrack(TabPages, view.hotTrack);
    TabPages->setTabPosition(view.cofferTabs);
    PageControl1->setTabPosition(view.editorTabs);
}
