// Start-up (the body of the main window's construction) and shut-down.
#include "Unit1.h"

#include "CofferData.h"
#include "MainSettings.h"
#include "Splash.h"

#include "Application.h"
#include "Dialogs.h"
#include "Docks.h"
#include "Exceptions.h"
#include "Files.h"
#include "IniFile.h"
#include "PageControl.h"
#include "TextFile.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QStyle>

#include <algorithm>

using mainsettings::kSection;

namespace {

// Cursor resource 1: the pointing hand of the welcome links.
QCursor LoadHandCursor()
{
    const QPixmap hand = QIcon(QStringLiteral(":/cursors/hand.svg")).pixmap(32, 32);
    return hand.isNull() ? QCursor(Qt::PointingHandCursor) : QCursor(hand, 10, 1);
}

platform::TTBDock* DockFromCode(TMainFrm* frm, int code)
{
    switch (mainsettings::DockAreaFromCode(code)) {
    case Qt::LeftToolBarArea: return frm->DockLeft;
    case Qt::BottomToolBarArea: return frm->DockBottom;
    case Qt::RightToolBarArea: return frm->DockRight;
    default: return frm->DockTop;
    }
}

int DockCode(const platform::TTBToolbar* bar)
{
    const platform::TTBDock* dock = bar->CurrentDock();
    return dock ? mainsettings::DockCodeOfArea(dock->Area()) : mainsettings::DockCodeTop;
}

// A stored place from a screen since unplugged (or edited by hand) would leave the window where its
// title bar cannot be grabbed: such a window goes onto the primary screen, as near the stored
// point as fits. The title bar is the frame's top strip, of the height the style gives one.
QPoint PlaceOnAScreen(const QWidget* window, QPoint stored)
{
    const int titleHeight = std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight), 1);
    const QRect titleBar(stored, QSize(window->width(), titleHeight));
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(titleBar))
            return stored;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return stored;
    const QRect room = primary->availableGeometry();
    return {std::clamp(stored.x(), room.left(), std::max(room.left(), room.right() + 1 - window->width())),
            std::clamp(stored.y(), room.top(), std::max(room.top(), room.bottom() + 1 - window->height()))};
}

} // namespace

void TMainFrm::InitMainFrm()
{
    // A new main window gets the desktop's default size for new windows; only its place is stored.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableSize() * 3 / 4);

    // Placed before the splash, its child, creates the native window: only then is the point taken
    // as the frame's outer corner, which is what the close stores.
    {
        const platform::TIniFile ini(mainsettings::SettingsFileName());
        move(PlaceOnAScreen(this, QPoint(ini.ReadInteger(kSection, QStringLiteral("WinLeft"), 30),
                                         ini.ReadInteger(kSection, QStringLiteral("WinTop"), 30))));
    }

    // The left pane is narrower than its two captions in most fonts.
    platform::KeepCaptionsWhole(TabPages);

    platform::SetScreenCursor(Qt::BusyCursor);

    SplashDlg = new TSplashDlg(this);
    platform::ShowModal(SplashDlg);

    const QCursor hand = LoadHandCursor();
    for (QWidget* link : {static_cast<QWidget*>(Label8), static_cast<QWidget*>(Image2), static_cast<QWidget*>(Label10),
                          static_cast<QWidget*>(Image4), static_cast<QWidget*>(Label12), static_cast<QWidget*>(Image6)})
        link->setCursor(hand);

    // Tested once: the state holds for the whole run.
    ChkUpdate->setEnabled(platform::fileExists(QStringLiteral("update.exe")));

    platform::createDir(CoffersFolder());

    try {
        ChangeCoffer->clear();
        ChangeCoffer->addItems(platform::loadStrings(CofferListFile()));
        ChangeCoffer->setCurrentIndex(ChangeCoffer->count() > 0 ? 0 : -1);
        WelcomeCoffer->clear();
        for (int i = 0; i < ChangeCoffer->count(); ++i)
            WelcomeCoffer->addItem(ChangeCoffer->itemText(i));
        WelcomeCoffer->setCurrentIndex(ChangeCoffer->currentIndex());
        LoadCofferData(CofferIndexPath());
    } catch (const platform::Exception&) {
        // No coffer list yet: no coffer, an empty list.
    }

    try {
        CodeLang->clear();
        CodeLang->addItems(platform::loadStrings(LanguageListFile()));
    } catch (const platform::Exception&) {
    }
    CodeLang->setCurrentIndex(-1);
    CodeLang->setEditText(QString());

    int cofferTabPos = 1;
    int editorTabPos = 3;
    int toolsDock = 0;
    int menuDock = 0;
    {
        const platform::TIniFile ini(mainsettings::SettingsFileName());
        QFont font = SourceFile->font();
        font.setFamily(ini.ReadString(kSection, QStringLiteral("FontName"), QStringLiteral("Courier New")));
        font.setPointSize(ini.ReadInteger(kSection, QStringLiteral("FontSize"), 8));
        SourceFile->setFont(font);
        FileBrowser->SetShowLines(ini.ReadBool(kSection, QStringLiteral("ShowLines"), true));
        FileBrowser->SetShowButtons(ini.ReadBool(kSection, QStringLiteral("ShowButtons"), true));
        platform::SetHotTrack(PageControl1, ini.ReadBool(kSection, QStringLiteral("HotTrack"), false));
        platform::SetHotTrack(TabPages, platform::HotTrack(PageControl1));
        cofferTabPos = ini.ReadInteger(kSection, QStringLiteral("CofferTabPos"), 1);
        editorTabPos = ini.ReadInteger(kSection, QStringLiteral("EditorTabPos"), 3);
        Tools->setVisible(ini.ReadBool(kSection, QStringLiteral("VisToolbar"), true));
        SetLeftSide(ini.ReadInteger(kSection, QStringLiteral("LeftSide"), 200));
        toolsDock = ini.ReadInteger(kSection, QStringLiteral("ToolsDock"), 0);
        menuDock = ini.ReadInteger(kSection, QStringLiteral("MenuDock"), 0);
        Tools->SetDockRow(ini.ReadInteger(kSection, QStringLiteral("ToolsDockRow"), 1));
        Tools->SetDockPos(ini.ReadInteger(kSection, QStringLiteral("ToolsDockPos"), -1));
        Menu->SetDockRow(ini.ReadInteger(kSection, QStringLiteral("MenuDockRow"), 0));
        Menu->SetDockPos(ini.ReadInteger(kSection, QStringLiteral("MenuDockPos"), -1));
    }

    Tools->SetCurrentDock(DockFromCode(this, toolsDock));
    Menu->SetCurrentDock(DockFromCode(this, menuDock));

    ListView1->setFont(SourceFile->font());

    TabPages->setTabPosition(mainsettings::TabPositionFromCode(cofferTabPos));
    PageControl1->setTabPosition(mainsettings::TabPositionFromCode(editorTabPos));
}

void TMainFrm::SetLeftSide(int width)
{
    // The left pane keeps its width when the window is resized; the editor side takes the rest.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Panel8->resize(width, Panel8->height());
    const int total = std::max(Splitter1->width(), width + PageControl1->minimumWidth());
    Splitter1->setSizes({width, std::max(0, total - width)});
    m_leftSide = width;
}

int TMainFrm::LeftSide() const
{
    // Until the window has been laid out, the pane is as wide as it was last set.
    return Panel8->isVisible() ? Panel8->width() : m_leftSide;
}

void TMainFrm::SaveDataFiles()
{
    SaveCofferIndex();

    QStringList coffers;
    for (int i = 0; i < ChangeCoffer->count(); ++i)
        coffers << ChangeCoffer->itemText(i);
    platform::saveStrings(CofferListFile(), coffers);
}

void TMainFrm::FormClose()
{
    SaveDataFiles();

    {
        // One replace for the ten keys: a replace per key cost more than the whole index.
        platform::TIniFile ini(mainsettings::SettingsFileName(), platform::TIniFile::Deferred);
        ini.WriteBool(kSection, QStringLiteral("VisToolbar"), Tools->isVisibleTo(this));
        ini.WriteInteger(kSection, QStringLiteral("WinLeft"), x());
        ini.WriteInteger(kSection, QStringLiteral("WinTop"), y());
        ini.WriteInteger(kSection, QStringLiteral("LeftSide"), LeftSide());
        ini.WriteInteger(kSection, QStringLiteral("ToolsDock"), DockCode(Tools));
        ini.WriteInteger(kSection, QStringLiteral("MenuDock"), DockCode(Menu));
        ini.WriteInteger(kSection, QStringLiteral("ToolsDockRow"), Tools->DockRow());
        ini.WriteInteger(kSection, QStringLiteral("ToolsDockPos"), Tools->DockPos());
        ini.WriteInteger(kSection, QStringLiteral("MenuDockRow"), Menu->DockRow());
        ini.WriteInteger(kSection, QStringLiteral("MenuDockPos"), Menu->DockPos());
        ini.UpdateFile();
    }

    TabPages->setCurrentWidget(BrowserTab);
}

void TMainFrm::TBItem1Click()
{
    close();
}
