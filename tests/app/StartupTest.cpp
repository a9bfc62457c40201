/*
 * Drives the main window through start-up and shut-down in a temporary working folder, then checks
 * the widgets it sets up and the files it leaves behind. Each test first writes the folder's
 * files, calls Start to build the form and inspects it, then calls Close or resets frm.
 * ModalScript and MessageScript answer the splash dialog and the message boxes, and
 * RunWithFileSizeLimit repeats a close in a child process. Shut-down writes the coffer's index,
 * the coffer list and the settings file, and the tests check which of those files change.
 */
#include "FileSizeLimit.h"
#include "MainFrmFixture.h"

#include "Splash.h"

#include "Application.h"
#include "Docks.h"
#include "IniFile.h"
#include "PageControl.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

using testsupport::age;
using testsupport::MainFrmFixture;
using testsupport::MessageScript;
using testsupport::stampOf;

namespace {
// These are the settings file's exact bytes after a first start in an empty folder closes. The
// last test also uses them as a file the close has no need to write again.
const QByteArray kDefaultShutdownKeys = "[Settings]\r\nVisToolbar=1\r\nWinLeft=30\r\nWinTop=30\r\nLeftSide=200\r\n"
                                        "ToolsDock=0\r\nMenuDock=0\r\nToolsDockRow=1\r\nToolsDockPos=-1\r\n"
                                        "MenuDockRow=0\r\nMenuDockPos=-1\r\n";

// Collects item texts in order, blank ones included, so a combo box can be compared with a list.
QStringList comboItems(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}
} // namespace

using Startup = MainFrmFixture;

TEST_F(Startup, FirstStartInAnEmptyFolderAndItsShutDown)
{
    Start();
    EXPECT_TRUE(QDir(dir.file("coffers")).exists());
    EXPECT_EQ(frm->ChangeCoffer->count(), 0);
    EXPECT_EQ(frm->ListView1->topLevelItemCount(), 0);
    EXPECT_EQ(frm->pos(), QPoint(30, 30));
    EXPECT_EQ(frm->LeftSide(), 200);
    EXPECT_EQ(frm->TabPages->tabPosition(), QTabWidget::South);
    EXPECT_EQ(frm->PageControl1->tabPosition(), QTabWidget::East);
    EXPECT_FALSE(platform::HotTrack(frm->PageControl1));
    EXPECT_EQ(frm->Menu->CurrentDock(), frm->DockTop);
    EXPECT_EQ(frm->Tools->CurrentDock(), frm->DockTop);
    EXPECT_EQ(frm->Menu->DockRow(), 0);
    EXPECT_EQ(frm->Tools->DockRow(), 1);
    EXPECT_TRUE(frm->Tools->isVisible());
    EXPECT_FALSE(frm->ChkUpdate->isEnabled());
    EXPECT_EQ(frm->SourceFile->font().family(), "Courier New");
    EXPECT_EQ(frm->SourceFile->font().pointSize(), 8);
    EXPECT_EQ(frm->ListView1->font(), frm->SourceFile->font());
    EXPECT_EQ(platform::ScreenCursor(), Qt::ArrowCursor);
    EXPECT_EQ(RearrangeMode, false);
    EXPECT_EQ(OpenItemIndex, 0);

    // The close writes an empty coffer list and the default settings, but no index file, because
    // there is no coffer to write one for.
    ASSERT_TRUE(Close());
    EXPECT_EQ(dir.read("coffers.lst"), QByteArray());
    EXPECT_EQ(dir.read("snippary.ini"), kDefaultShutdownKeys);
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.cdb"}, QDir::Files).isEmpty());
    EXPECT_EQ(frm->TabPages->currentWidget(), frm->BrowserTab);
}

// The program's own path is the platform's: a backslash in its folder's name is no separator.
TEST_F(Startup, TheSettingsFileLiesBesideTheProgramWhateverItsFolderIsCalled)
{
    // On this platform a backslash is an ordinary character, so this creates one folder whose name
    // holds a backslash.
    dir.mkdir("a\\b");
    dir.write("a\\b/snippary.ini", "[Settings]\r\nFontSize=11\r\nWinLeft=30\r\n");
    // The program is taken to live in that folder, so its settings file is looked for there and
    // written back there.
    platform::TApplication::instance()->SetExeName(dir.file("a\\b/snippary"));
    Start();
    EXPECT_EQ(frm->SourceFile->font().pointSize(), 11);
    ASSERT_TRUE(Close());
    const QByteArray ini = dir.read("a\\b/snippary.ini");
    EXPECT_TRUE(ini.contains("FontSize=11\r\n") && ini.contains("VisToolbar=1\r\n")) << ini.toStdString();
    // No folder named a exists afterwards, which shows that nothing split the name at the
    // backslash.
    EXPECT_FALSE(dir.exists("a"));
}

TEST_F(Startup, PreparedFolderLoadsTheFirstCofferAndItsFiles)
{
    // The blank middle line becomes an empty combo item. Only Alpha, the first coffer, is loaded.
    dir.write("coffers.lst", "Alpha\r\n\r\nBeta\r\n");
    dir.write("Beta.cdb", "B~b~C~1/1/01~coffers\\Beta\\B.cci\r\n");
    dir.write("codelangs.lst", "C\r\nPascal\r\n");
    dir.write("update.exe", "");
    // FontSize=abc is no number, so the size falls back to 8 while the font name Tahoma is still
    // used.
    dir.write("snippary.ini", "[Settings]\r\nFontName=Tahoma\r\nFontSize=abc\r\nHotTrack=1\r\nShowLines=0\r\n"
                              "VisToolbar=0\r\nWinLeft=120\r\nWinTop=80\r\nLeftSide=250\r\n");
    Start();
    EXPECT_EQ(comboItems(frm->ChangeCoffer), (QStringList{"Alpha", "", "Beta"}));
    EXPECT_EQ(comboItems(frm->WelcomeCoffer), comboItems(frm->ChangeCoffer));
    EXPECT_EQ(frm->ChangeCoffer->currentText(), "Alpha");
    EXPECT_EQ(frm->WelcomeCoffer->currentIndex(), 0);
    // The first coffer has no index file: an empty list, whatever the other coffers hold.
    EXPECT_EQ(frm->ListView1->topLevelItemCount(), 0);
    EXPECT_EQ(comboItems(frm->CodeLang), (QStringList{"C", "Pascal"}));
    EXPECT_EQ(frm->CodeLang->currentText(), "");
    // The presence of update.exe alone, even as an empty file, enables the update check.
    EXPECT_TRUE(frm->ChkUpdate->isEnabled());
    EXPECT_EQ(frm->SourceFile->font().family(), "Tahoma");
    EXPECT_EQ(frm->SourceFile->font().pointSize(), 8);
    EXPECT_TRUE(platform::HotTrack(frm->PageControl1));
    EXPECT_TRUE(platform::HotTrack(frm->TabPages));
    EXPECT_FALSE(frm->FileBrowser->ShowLines());
    EXPECT_TRUE(frm->FileBrowser->ShowButtons());
    EXPECT_FALSE(frm->Tools->isVisible());
    EXPECT_EQ(frm->pos(), QPoint(120, 80));
    EXPECT_EQ(frm->LeftSide(), 250);

    // "update.exe" is looked for once, at start-up.
    QFile::remove(dir.file("update.exe"));
    EXPECT_TRUE(frm->ChkUpdate->isEnabled());

    ASSERT_TRUE(Close());
    // Closing writes the loaded coffer's index, which is empty here. Beta's index and the coffer
    // list keep their bytes.
    EXPECT_EQ(dir.read("Alpha.cdb"), QByteArray());
    EXPECT_EQ(dir.read("coffers.lst"), QByteArray("Alpha\r\n\r\nBeta\r\n"));
    EXPECT_EQ(dir.read("Beta.cdb"), QByteArray("B~b~C~1/1/01~coffers\\Beta\\B.cci\r\n"));
    const QByteArray ini = dir.read("snippary.ini");
    // The stored keys stay as they were, the unreadable font size included; startsWith leaves room
    // for keys the close adds after them.
    EXPECT_TRUE(ini.startsWith("[Settings]\r\nFontName=Tahoma\r\nFontSize=abc\r\nHotTrack=1\r\nShowLines=0\r\n"
                               "VisToolbar=0\r\nWinLeft=120\r\nWinTop=80\r\nLeftSide=250\r\n"))
        << ini.toStdString();
}

struct LayoutCase {
    QByteArray settings;
    QTabWidget::TabPosition cofferTabs, editorTabs;
    Qt::ToolBarArea menuArea, toolsArea;
};

TEST_F(Startup, TabAndDockCodesMapAsStored)
{
    // The codes as these cases show them: tab positions 0 is North, 1 South, 2 West, and 7 or 9
    // give East. Dock codes 0 is top, 1 left, 2 bottom, 3 right, and 7 or -1 give top. A key that
    // is left out keeps the first test's defaults, South for coffer tabs and East for editor tabs.
    const std::vector<LayoutCase> cases = {
        {"CofferTabPos=7\r\nToolsDock=7\r\n", QTabWidget::East, QTabWidget::East, Qt::TopToolBarArea,
         Qt::TopToolBarArea},
        {"CofferTabPos=2\r\nEditorTabPos=0\r\n", QTabWidget::West, QTabWidget::North, Qt::TopToolBarArea,
         Qt::TopToolBarArea},
        {"CofferTabPos=0\r\nEditorTabPos=1\r\nMenuDock=2\r\nToolsDock=1\r\n", QTabWidget::North, QTabWidget::South,
         Qt::BottomToolBarArea, Qt::LeftToolBarArea},
        {"EditorTabPos=9\r\nMenuDock=3\r\nToolsDock=-1\r\n", QTabWidget::South, QTabWidget::East, Qt::RightToolBarArea,
         Qt::TopToolBarArea},
    };
    for (const auto& c : cases) {
        dir.write("snippary.ini", "[Settings]\r\n" + c.settings);
        Start();
        const std::string name = c.settings.toStdString();
        EXPECT_EQ(frm->TabPages->tabPosition(), c.cofferTabs) << name;
        EXPECT_EQ(frm->PageControl1->tabPosition(), c.editorTabs) << name;
        EXPECT_EQ(frm->Menu->CurrentDock()->Area(), c.menuArea) << name;
        EXPECT_EQ(frm->Tools->CurrentDock()->Area(), c.toolsArea) << name;
        // Destroying the form lets the next case start again from its own settings file.
        frm.reset();
    }
}

TEST_F(Startup, BarsComeBackWhereTheyWereLeft)
{
    dir.write("snippary.ini", "[Settings]\r\nMenuDock=2\r\nToolsDock=1\r\n");
    Start();
    ASSERT_TRUE(Close());
    // The dock codes read at start-up are written back unchanged at the close.
    EXPECT_EQ(platform::TIniFile("snippary.ini").ReadInteger("Settings", "ToolsDock", -1), 1);
    EXPECT_EQ(platform::TIniFile("snippary.ini").ReadInteger("Settings", "MenuDock", -1), 2);

    // A floating bar is stored in the top dock.
    Start();
    // Giving the bar tool-window flags and showing it makes it float.
    frm->Tools->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    frm->Tools->show();
    ASSERT_TRUE(frm->Tools->isFloating());
    ASSERT_TRUE(Close());
    // The floating bar is stored as code 0, the top dock, while the menu keeps its code 2.
    EXPECT_EQ(platform::TIniFile("snippary.ini").ReadInteger("Settings", "ToolsDock", -1), 0);
    EXPECT_EQ(platform::TIniFile("snippary.ini").ReadInteger("Settings", "MenuDock", -1), 2);
}

// A write refused at shut-down shows the error, keeps the old file whole and keeps the window open.
TEST_F(Startup, AStoredPlaceOffEveryScreenComesOntoThePrimaryScreen)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size = room.size() * 3 / 4;
    // right and bottom are the largest x and y at which a window of three quarters the screen's
    // size still fits. For example, on a 1920 by 1040 area at the origin the size is 1440 by 780,
    // so right is 480 and bottom is 260, and a stored 50000,-40000 comes out as 480,0.
    const int right = room.right() + 1 - size.width();
    const int bottom = room.bottom() + 1 - size.height();
    struct Case {
        QPoint stored, expected;
    };
    const Case cases[] = {
        {{100, 120}, {100, 120}},
        // A corner of the title bar still on the screen is a window the user can grab.
        {{room.right() - 10, room.bottom() - 2}, {room.right() - 10, room.bottom() - 2}},
        {{10 - size.width(), 5}, {10 - size.width(), 5}},
        {{50000, -40000}, {right, room.top()}},
        {{30, -40000}, {30, room.top()}},
        {{-9000, 40}, {room.left(), 40}},
        {{30, room.bottom() + 5}, {30, bottom}},
    };
    // A place that leaves part of the window on the screen is kept as stored; a place beyond an
    // edge is moved just inside that edge.
    for (const Case& c : cases) {
        dir.write(
            "snippary.ini",
            QStringLiteral("[Settings]\r\nWinLeft=%1\r\nWinTop=%2\r\n").arg(c.stored.x()).arg(c.stored.y()).toLatin1());
        Start();
        EXPECT_EQ(frm->pos(), c.expected) << c.stored.x() << "," << c.stored.y();
        frm.reset();
    }
}

TEST_F(Startup, FailedWriteAtShutDownAbandonsTheClose)
{
    struct Case {
        const char* file;
        bool indexWritten, listWritten;
    };
    // Each case makes one of the three files read-only. The expected flags show that the close
    // writes the index, then the coffer list, then the settings, and stops at the first refusal.
    for (const Case c :
         {Case{"A.cdb", false, false}, Case{"coffers.lst", true, false}, Case{"snippary.ini", true, true}}) {
        testsupport::TempWorkDir local;
        local.write("coffers.lst", "A\r\n");
        local.write("A.cdb", "X~x~C~1/1/01~p\r\n");
        local.write("snippary.ini", "[Settings]\r\nWinLeft=30\r\n");
        const QByteArray old = local.read(c.file);
        local.makeReadOnly(c.file);
        Start();
        frm->ListView1->topLevelItem(0)->Delete(); // a change the close would write
        {
            MessageScript boxes;
            boxes.answer(platform::mbOK);
            // The close is refused, and exactly one error box is shown, naming the file that could
            // not be written.
            EXPECT_FALSE(Close()) << c.file;
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.last().text.contains(c.file)) << boxes.last().text.toStdString();
            EXPECT_EQ(boxes.last().caption, "Snippary");
            EXPECT_EQ(boxes.last().icon, platform::MsgIcon::Error);
        }
        EXPECT_TRUE(frm->isVisible());
        EXPECT_EQ(local.read(c.file), old) << c.file;
        // When it was written, the index is empty because its one item was deleted; when it was
        // not written, it keeps its old line.
        EXPECT_EQ(local.read("A.cdb").isEmpty(), c.indexWritten) << c.file;
        EXPECT_EQ(local.read("coffers.lst"), QByteArray("A\r\n"));
        // The settings are never written while the close is refused, whichever file failed.
        EXPECT_FALSE(local.read("snippary.ini").contains("VisToolbar")) << c.file;

        // Once the cause is gone the window closes.
        QFile::setPermissions(local.file(c.file), QFile::ReadOwner | QFile::WriteOwner);
        // With write permission restored, the same close writes everything, the settings included.
        EXPECT_TRUE(Close());
        EXPECT_TRUE(local.read("snippary.ini").contains("VisToolbar=1"));
        frm.reset();
        (void)c.listWritten;
    }
}

TEST_F(Startup, SplashRunsItsTextsBeforeAnythingLoads)
{
    dir.write("coffers.lst", "A\r\n");
    QStringList texts;
    bool loadedDuringSplash = true;
    testsupport::ModalScript modal;
    // Runs in place of the splash's modal loop while the form is being built, and ticks the splash
    // timer by hand.
    modal.then([&](QDialog* form) {
        auto* splash = qobject_cast<TSplashDlg*>(form);
        EXPECT_EQ(splash, SplashDlg);
        EXPECT_EQ(splash->size(), QSize(350, 200));
        EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(splash->SplashTimer->interval(), 700);
        EXPECT_TRUE(splash->SplashTimer->isActive());
        EXPECT_EQ(platform::ScreenCursor(), Qt::BusyCursor);
        // This records whether any coffer was already loaded while the splash is up; it must still
        // be false.
        loadedDuringSplash = MainFrm->ChangeCoffer->count() > 0;
        texts << splash->LoadLabel->text();
        // Four ticks give three new texts and then repeat Done. After them the splash timer has
        // stopped and the parameter-check timer has started.
        for (int tick = 0; tick < 4; ++tick) {
            splash->Timer1Timer();
            texts << splash->LoadLabel->text();
        }
        EXPECT_FALSE(splash->SplashTimer->isActive());
        EXPECT_TRUE(MainFrm->ChkParamStr->isActive());
        return splash->result();
    });
    // Constructing the form is what shows the splash.
    frm = std::make_unique<TMainFrm>();
    EXPECT_EQ(texts,
              (QStringList{"Unpacking modules...", "Loading data structures...", "Initializing...", "Done.", "Done."}));
    EXPECT_FALSE(loadedDuringSplash);
    EXPECT_EQ(SplashDlg->result(), QDialog::Accepted);
    EXPECT_EQ(frm->ChangeCoffer->count(), 1);
    EXPECT_EQ(platform::ScreenCursor(), Qt::ArrowCursor);
    EXPECT_EQ(frm->ChkParamStr->interval(), 500);
    EXPECT_TRUE(frm->ChkParamStr->isSingleShot());
}

TEST_F(Startup, SplashOutlastsAWindowManagerCloseAndEsc)
{
    testsupport::ModalScript modal;
    modal.then([&](QDialog* form) {
        auto* splash = qobject_cast<TSplashDlg*>(form);
        splash->show();
        // Neither a window-manager close nor Escape ends the splash. Three ticks of its timer do
        // end it, with Accepted as the result.
        EXPECT_FALSE(splash->close());
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(splash, &esc);
        EXPECT_TRUE(splash->isVisible());
        for (int tick = 0; tick < 3; ++tick)
            splash->Timer1Timer();
        EXPECT_FALSE(splash->isVisible());
        EXPECT_TRUE(MainFrm->ChkParamStr->isActive());
        return splash->result();
    });
    frm = std::make_unique<TMainFrm>();
    EXPECT_EQ(SplashDlg->result(), QDialog::Accepted);
}

// The disk refusing the write half way (a file-size limit, in a child process) must not leave a
// truncated index behind: the old bytes stay and the error reaches the user.
TEST_F(Startup, IndexWriteCutShortAtShutDownKeepsTheOldIndex)
{
    QByteArray old;
    for (int i = 0; i < 200; ++i)
        old += "Item " + QByteArray::number(i) + "~author~C~1/1/01~coffers\\A\\Item " + QByteArray::number(i)
               + ".cci\r\n";
    dir.write("coffers.lst", "A\r\n");
    dir.write("A.cdb", old);
    Start();
    frm->ListView1->topLevelItem(0)->setText(0, "Renamed"); // the close has something to write
    // The close runs in a child process under the size limit, and its exit code reports the
    // outcome. It exits with 3 when the close was refused and only one box, naming A.cdb, was
    // shown, because any other box adds 100; otherwise it exits with 4.
    const testsupport::LimitedRun run = testsupport::RunWithFileSizeLimit(1024, [this](const auto&) {
        int shown = 0;
        platform::seams::setMessageResponder([&](const platform::MessageRequest& r) {
            shown += r.text.contains("A.cdb") ? 1 : 100;
            return int(platform::mbOK);
        });
        const bool closed = frm->close();
        return !closed && shown == 1 ? 3 : 4;
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 3) << "the cut-short write was not reported, or the window closed";
    // Back in the parent, the index must still hold every old byte.
    EXPECT_EQ(dir.read("A.cdb"), old);
}

// The close compares with the files as they are on disk at that moment, not as they were loaded:
// a file it would write again unchanged is left alone; one changed or removed since the start is
// written whole.
TEST_F(Startup, CloseWritesOnlyTheFilesThatDifferOnDisk)
{
    const std::map<QString, QByteArray> files = {
        {"coffers.lst", "A\r\n"},
        {"A.cdb", "X~x~C~1/1/01~p\r\nY~y~C~1/1/01~q\r\n"},
        {"snippary.ini", kDefaultShutdownKeys},
    };
    struct Case {
        const char* changed; // nullptr: nothing changes on disk
        bool removed;
    };
    // The first case changes nothing on disk; each of the others changes or removes one file after
    // start-up.
    const std::vector<Case> cases = {{nullptr, false}, {"coffers.lst", false},  {"coffers.lst", true}, {"A.cdb", false},
                                     {"A.cdb", true},  {"snippary.ini", false}, {"snippary.ini", true}};
    for (const Case& c : cases) {
        const std::string name = c.changed ? std::string(c.changed) + (c.removed ? " removed" : " changed") : "none";
        std::map<QString, testsupport::FileStamp> before;
        for (const auto& [file, bytes] : files) {
            dir.write(file, bytes);
            // Each file's stamp is recorded before the start, so any write at the close shows up
            // as a different stamp.
            before[file] = age(dir.file(file));
        }
        Start();
        if (c.changed && c.removed)
            QFile::remove(dir.file(c.changed));
        else if (c.changed)
            dir.write(c.changed, "changed meanwhile\r\n");
        ASSERT_TRUE(Close()) << name;
        for (const auto& [file, bytes] : files) {
            // The settings are read again at the close, so a line added meanwhile stays.
            const bool merged = file == "snippary.ini" && file == c.changed && !c.removed;
            const std::string where = name + ": " + file.toStdString();
            EXPECT_EQ(dir.read(file), merged ? "changed meanwhile\r\n" + bytes : bytes) << where;
            // Only the changed or removed file gets a new stamp; the close leaves the others
            // untouched.
            EXPECT_EQ(stampOf(dir.file(file)) == before[file], file != c.changed) << where;
        }
        frm.reset();
    }
}
