// The main window as laid out: every command with its caption, hint and state, the pages, and the
// controls the other units rely on.
#include "MainFrmFixture.h"

#include "Controls.h"
#include "Docks.h"
#include "StatusBar.h"

#include <QHeaderView>
#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using testsupport::MainFrmFixture;

namespace {

// One row of the expected command table: object name, caption, tooltip, and the checkable and
// enabled states the layout gives before any idle pass.
struct Command {
    const char* name;
    const char* caption;
    const char* hint; // nullptr: a menu entry, which has no hint of its own
    bool checkable;
    bool enabled;
};

// clang-format off
const Command kCommands[] = {
    // File
    {"TBItem2", "New Coffer Item", nullptr, false, true},
    {"AddFromFile", "Add Item From File", nullptr, false, true},
    {"SaveMenu", "Save Coffer Item", nullptr, false, true},
    {"ExportMenu", "Export Coffer Item", nullptr, false, false},
    {"TBItem7", "Print Setup", nullptr, false, true},
    {"PrintMenu", "Print", nullptr, false, true},
    {"TBItem1", "Exit", nullptr, false, true},
    // Edit
    {"UndoMenu", "Undo", nullptr, false, true},
    {"CutMenu", "Cut", nullptr, false, true},
    {"CopyMenu", "Copy", nullptr, false, true},
    {"PasteMenu", "Paste", nullptr, false, true},
    {"FindMenu", "Find", nullptr, false, true},
    {"TBItem5", "Snippary Settings", nullptr, false, true},
    {"TBItem4", "Code Languages", nullptr, false, true},
    // View, Coffer, Help
    {"ViewTools", "Tools", nullptr, true, true},
    {"NewCoffer", "Create New Coffer", nullptr, false, true},
    {"RemCoffer", "Remove Coffer", nullptr, false, false},
    {"Rearange", "Rearange Items", nullptr, true, true},
    {"TBItem3", "Contents...", nullptr, false, true},
    {"ChkUpdate", "Check For Update", nullptr, false, false},
    {"TBItem8", "Send Feedback", nullptr, false, true},
    {"TBItem13", "About...", nullptr, false, true},
    // Tool bar
    {"NewBtn", "Create New Coffer Item", "Create New Coffer Item", false, true},
    {"TBItem6", "", "", false, true},
    {"SaveBtn", "Save Coffer Item", "Save Coffer Item", false, true},
    {"PrintBtn", "Print Current Item", "Print Current Item", false, true},
    {"CutBtn", "Cut", "Cut", false, true},
    {"CopyBtn", "Copy", "Copy", false, true},
    {"PasteBtn", "Paste", "Paste", false, true},
    {"UndoBtn", "Undo Last Action", "Undo Last Action", false, true},
    {"FindBtn", "Find Text in Coffer Item", "Find Text in Coffer Item", false, true},
    {"FocusCoffer", "Show Coffer", "Show Coffer", true, true},
    {"FocusBrowser", "Show File Browser", "Show File Browser", true, true},
    {"RearangeBtn", "Toggle Rearange Coffer Mode", "Toggle Rearange Coffer Mode", true, true},
    {"TBItem15", "Snippary Settings", "Snippary Settings", false, true},
    {"TBItem16", "Help Contents", "Help Contents", false, true},
    // Popup
    {"NewItem1", "New Item", nullptr, false, true},
    {"RenameCI", "Rename...", nullptr, false, true},
    {"DeleteCI", "Delete", nullptr, false, true},
    {"RearangePopup", "Rearange Mode", nullptr, true, true},
};
// clang-format on

// A container's commands by name, "|" for a separator.
QString Contents(const QWidget* container)
{
    QStringList names;
    for (const QAction* action : container->actions())
        names << (action->isSeparator() && action->objectName() != "N1" ? QStringLiteral("|") : action->objectName());
    return names.join(QLatin1Char(' '));
}

using Layout = MainFrmFixture;

TEST_F(Layout, CommandTable)
{
    // Not shown: the idle rules have not run, so the states are the layout's own.
    Start(false);
    // Looks up each row by object name. SCOPED_TRACE labels failures with the row, and a missing
    // action ends the test through ASSERT_NE.
    for (const Command& c : kCommands) {
        SCOPED_TRACE(c.name);
        const auto* action = frm->findChild<QAction*>(c.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), c.caption);
        // Rows without a hint are menu entries, and their tooltips are not compared.
        if (c.hint) {
            EXPECT_EQ(action->toolTip(), c.hint);
        }
        EXPECT_EQ(action->isCheckable(), c.checkable);
        EXPECT_EQ(action->isEnabled(), c.enabled);
    }
    // No action carries a keyboard shortcut.
    for (const QAction* action : frm->findChildren<QAction*>())
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->objectName().toStdString();

    EXPECT_EQ(Contents(frm->TBSubmenuItem1), "TBItem2 AddFromFile SaveMenu | ExportMenu | TBItem7 PrintMenu | TBItem1");
    EXPECT_EQ(Contents(frm->TBSubmenuItem3), "UndoMenu | CutMenu CopyMenu PasteMenu | FindMenu | TBItem5 TBItem4");
    EXPECT_EQ(Contents(frm->TBSubmenuItem5), "ViewTools");
    EXPECT_EQ(Contents(frm->TBSubmenuItem2), "NewCoffer RemCoffer | Rearange");
    EXPECT_EQ(Contents(frm->TBSubmenuItem4), "TBItem3 | ChkUpdate TBItem8 TBItem13");
    EXPECT_EQ(Contents(frm->Tools), "NewBtn TBItem6 SaveBtn PrintBtn | CutBtn CopyBtn PasteBtn | UndoBtn | FindBtn | "
                                    "FocusCoffer FocusBrowser RearangeBtn | TBItem15 | TBItem16");
    // N1 sits in the popup between DeleteCI and RearangePopup and is checked next to be a
    // separator.
    EXPECT_EQ(Contents(frm->PopupMenu1), "NewItem1 RenameCI DeleteCI N1 RearangePopup");
    EXPECT_TRUE(frm->N1->isSeparator());
    // A separator with a caption is drawn with it beside the line.
    EXPECT_TRUE(frm->N1->text().isEmpty());

    // The menu bar: one drop-down button per submenu, in order.
    QStringList submenus;
    // Each menu-bar action must carry a submenu. Each is drawn as a tool button that opens its
    // menu on press instead of after a hold.
    for (QAction* item : frm->Menu->actions()) {
        ASSERT_NE(item->menu(), nullptr);
        submenus << item->menu()->objectName() + "=" + item->text();
        const auto* button = qobject_cast<QToolButton*>(frm->Menu->widgetForAction(item));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    }
    // The submenus in bar order, each with its caption.
    EXPECT_EQ(submenus.join(' '),
              "TBSubmenuItem1=File TBSubmenuItem3=Edit TBSubmenuItem5=View TBSubmenuItem2=Coffer TBSubmenuItem4=Help");
    EXPECT_EQ(frm->Menu->windowTitle(), "Main Menu");
    EXPECT_FALSE(frm->Menu->toggleViewAction()->isVisible()) << "the menu bar has no close button";
    EXPECT_TRUE(frm->Menu->MenuBar()) << "F10 and a lone Alt open its menus";
    EXPECT_EQ(frm->Tools->windowTitle(), "Tools");
    // Unlike the menu bar, the tool bar can be hidden from its toggle action.
    EXPECT_TRUE(frm->Tools->toggleViewAction()->isVisible());
}

TEST_F(Layout, PagesTextsAndLinks)
{
    Start();
    EXPECT_EQ(frm->windowTitle(), "Snippary");
    EXPECT_EQ(frm->minimumHeight(), 300);
    // Lists each page as objectName=caption and checks along the way that every tab has an icon.
    const auto tabs = [](const QTabWidget* pages) {
        QStringList out;
        for (int i = 0; i < pages->count(); ++i) {
            out << pages->widget(i)->objectName() + "=" + pages->tabText(i);
            EXPECT_FALSE(pages->tabIcon(i).isNull()) << out.last().toStdString();
        }
        return out.join(' ');
    };
    EXPECT_EQ(tabs(frm->TabPages), "CofferTab=Coffer Code BrowserTab=File Browser");
    EXPECT_EQ(tabs(frm->PageControl1), "TabSheet1=Welcome TabSheet2=Code Editor");
    EXPECT_EQ(frm->TabPages->currentWidget(), frm->CofferTab);
    EXPECT_EQ(frm->PageControl1->currentWidget(), frm->TabSheet1);
    // The browser book starts on the SystemIcons page, which holds the file browser, while
    // CustomIcons has no children.
    EXPECT_EQ(frm->BrowserBook->currentWidget()->objectName(), "SystemIcons");
    EXPECT_EQ(frm->FileBrowser->parentWidget(), frm->SystemIcons);
    EXPECT_TRUE(frm->CustomIcons->children().isEmpty());

    // Label texts are compared exactly, leading and trailing spaces included.
    const std::pair<const char*, const char*> texts[] = {
        {"Label5", "Welcome to Snippary! "},
        {"Label6", "\"Reducing the time it takes to develop your next project.\""},
        {"Label7", "What would you like to start with?"},
        {"Label14", "1"},
        {"Label16", "2"},
        {"Label17", "3"},
        {"Label8", "Create a snippary..."},
        {"Label10", "Add an item to the coffer to the right"},
        {"Label12", "View the Snippary help file..."},
        {"Label13", "Fenmore Development [http://www.fenmore.example/]"},
        {"TitleLabel", " Snippary"},
        {"Label3", "Language:"},
        {"Label1", "Author:"},
        {"Label2", "File:"},
        {"Label4", "Date:"},
    };
    for (const auto& [name, text] : texts) {
        const auto* label = frm->findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), text) << name;
    }
    EXPECT_EQ(frm->DoRename->text(), "Rename");
    EXPECT_EQ(frm->SpeedButton4->toolTip(), "Cancel Rename...");
    EXPECT_EQ(frm->ChangeCoffer->toolTip(), "Change Coffer");
    EXPECT_EQ(frm->WelcomeCoffer->toolTip(), "Change Coffer");
    // Two status panels; the first is 90 pixels wide and shows the same text as the title panel.
    EXPECT_EQ(frm->StatusBar->PanelCount(), 2);
    EXPECT_EQ(frm->StatusBar->PanelText(0), " Snippary");
    EXPECT_EQ(frm->StatusBar->PanelWidth(0), 90);
    EXPECT_GE(frm->StatusBar->PanelWidth(1), 300);
    // The last panel reaches to the bar's end, its size grip aside.
    QCoreApplication::processEvents();
    // Processes events so the bar has its final width. Together the panels must reach to within 40
    // pixels of the bar's width.
    EXPECT_GT(frm->StatusBar->PanelWidth(0) + frm->StatusBar->PanelWidth(1), frm->StatusBar->width() - 40);

    // The links and their pictures point with the hand, and every picture is drawn.
    for (const QLabel* link : {frm->Label8, frm->Image2, frm->Label10, frm->Image4, frm->Label12, frm->Image6}) {
        SCOPED_TRACE(link->objectName().toStdString());
        // Each link shows the hand or a bitmap cursor, and its cursor pixmap's cache key matches
        // Label8's, so all six show the same cursor picture.
        EXPECT_TRUE(link->cursor().shape() == Qt::BitmapCursor || link->cursor().shape() == Qt::PointingHandCursor);
        EXPECT_EQ(link->cursor().pixmap().cacheKey(), frm->Label8->cursor().pixmap().cacheKey());
    }
    // The casts give the braced list one element type together with Image1.
    for (const QLabel* picture : {frm->Image1, static_cast<QLabel*>(frm->Image2), static_cast<QLabel*>(frm->Image4),
                                  static_cast<QLabel*>(frm->Image6)})
        EXPECT_FALSE(picture->pixmap().isNull()) << picture->objectName().toStdString();
    // Every tool-bar entry that is not a separator has an icon.
    for (const QAction* action : frm->Tools->actions())
        EXPECT_TRUE(action->isSeparator() || !action->icon().isNull()) << action->objectName().toStdString();
}

TEST_F(Layout, LeftPaneTabsShowTheirWholeCaptions)
{
    Start();
    QCoreApplication::processEvents();
    QTabBar* bar = frm->TabPages->tabBar();
    // A caption is whole when the tab is at least as wide as the text's advance plus the icon
    // width plus the style's horizontal tab padding, and when the tab lies inside the bar rather
    // than cut off at the pane's edge.
    const auto expectWhole = [&] {
        EXPECT_EQ(bar->elideMode(), Qt::ElideNone);
        const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        for (int i = 0; i < bar->count(); ++i) {
            SCOPED_TRACE(bar->tabText(i).toStdString());
            const int whole = bar->fontMetrics().horizontalAdvance(bar->tabText(i)) + bar->iconSize().width() + space;
            EXPECT_GE(bar->tabRect(i).width(), whole);
            EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << "cut by the pane's edge";
        }
    };
    {
        SCOPED_TRACE("the default width");
        EXPECT_EQ(frm->Panel8->width(), 200);
        expectWhole();
    }
    {
        SCOPED_TRACE("the splitter dragged as far left as it goes");
        // Asks for a left pane of zero width, so the tabs are checked at the narrowest width the
        // splitter allows.
        frm->Splitter1->setSizes({0, frm->Splitter1->width()});
        QCoreApplication::processEvents();
        EXPECT_LE(frm->Panel8->width(), 200);
        expectWhole();
    }
}

TEST_F(Layout, ControlsTheOtherUnitsRelyOn)
{
    Start();
    platform::TListView* list = frm->ListView1;
    // Five columns, of which only the first, Title, is visible, with no header, no tree lines and
    // no in-place editing.
    EXPECT_EQ(list->model()->columnCount(), 5);
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal), "Title");
    EXPECT_FALSE(list->isColumnHidden(0));
    for (int c = 1; c < 5; ++c)
        EXPECT_TRUE(list->isColumnHidden(c)) << c;
    EXPECT_TRUE(list->isHeaderHidden());
    EXPECT_FALSE(list->rootIsDecorated());
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);

    // A right-click in the list opens PopupMenu1 itself, so its own events run.
    bool aboutToShow = false;
    QObject::connect(frm->PopupMenu1, &QMenu::aboutToShow, frm.get(), [&] { aboutToShow = true; });
    // Emits the signal directly instead of clicking at that point.
    emit list->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(aboutToShow);
    EXPECT_TRUE(frm->PopupMenu1->isVisible());
    frm->PopupMenu1->hide();

    EXPECT_FALSE(frm->RenameWin->isVisible());
    // The same 30-character limit that the rename tests type against.
    EXPECT_EQ(frm->RenameIt->maxLength(), 30);
    EXPECT_FALSE(frm->ChangeCoffer->isEditable());
    EXPECT_FALSE(frm->WelcomeCoffer->isEditable());
    EXPECT_TRUE(frm->CodeLang->isEditable());
    EXPECT_FALSE(frm->PrintSource->isVisible());
    EXPECT_TRUE(frm->PrintSource->isReadOnly());
    // The author, file and date fields are read-only and frameless.
    for (const QLineEdit* edit : {frm->AuthorLabel, frm->FileLabel, frm->Dated}) {
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_FALSE(edit->hasFrame());
    }
    EXPECT_EQ(frm->SourceFile->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(frm->SourceFile->tabChangesFocus());
    // Both scroll bars always show, and Tab is typed into the text instead of moving the focus.
    EXPECT_EQ(frm->SourceFile->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(frm->SourceFile->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(frm->Splitter1->handleWidth(), 3);
    EXPECT_LE(frm->Panel8->maximumWidth(), 300);
    EXPECT_GE(frm->PageControl1->minimumWidth(), 300);
    EXPECT_GE(frm->TabPages->minimumWidth(), 160);
}

TEST_F(Layout, ExitClosesTheWindowThroughItsShutDown)
{
    Start();
    // Exit closes the window, and the shutdown that closing runs writes the coffer list and the
    // ini file.
    frm->TBItem1->trigger();
    EXPECT_FALSE(frm->isVisible());
    EXPECT_TRUE(dir.exists("coffers.lst"));
    EXPECT_TRUE(dir.exists("snippary.ini"));
}

} // namespace

namespace {

TEST_F(Layout, TheProgramEndsWithItsMainWindowWhileTheMenuBarFloats)
{
    Start();
    // A floating menu bar becomes a top-level window of its own.
    frm->Menu->SetFloating(true);
    ASSERT_TRUE(frm->Menu->isWindow());
    // Closes the main window once the event loop is running.
    QTimer::singleShot(0, frm.get(), [this] { frm->close(); });
    // A loop still running after this long is the program left running.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
    // The loop ends with 0 only if closing the main window ends it while the floating menu bar
    // still exists; otherwise the 5000 ms timer ends it with 1.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(dir.exists("snippary.ini"));
}

} // namespace
