// The settings dialog: its controls, the mirror of the main window, "OK", "Cancel" and the font
// dialog.
#include "SettingsFixture.h"

#include "Dialogs.h"
#include "FileSizeLimit.h"
#include "PageControl.h"

#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QKeyEvent>
#include <gtest/gtest.h>

using settingstest::SettingsFixture;
using testsupport::FontDialogScript;
using testsupport::MessageScript;

namespace {

// Returns the box's item texts in index order, so a whole list can be compared in one step.
QStringList Items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Notes, in order, each font and hot-tracking change of the main window's controls, with the
// screen cursor and the settings file as they were at that moment.
class ApplyRecorder : public QObject {
public:
    // iniPath is the settings file that is read when the first change arrives.
    explicit ApplyRecorder(const QString& iniPath) : m_ini(iniPath) {}
    // Each entry is an object name followed by "font" or "hottrack", e.g. "SourceFile font".
    QStringList seen;
    // Runs parallel to seen: the screen cursor at the moment each change arrived.
    QList<Qt::CursorShape> cursors;
    // Stays empty unless a change arrived and the file could be read at that moment.
    QByteArray iniAtFirstChange;

protected:
    // Font changes arrive as FontChange events and hot tracking as a dynamic property named
    // HotTrack; all other events are ignored.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QString what;
        if (event->type() == QEvent::FontChange)
            what = QStringLiteral("font");
        else if (event->type() == QEvent::DynamicPropertyChange
                 && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "HotTrack")
            what = QStringLiteral("hottrack");
        if (!what.isEmpty()) {
            // Only the first change takes the snapshot, which shows what the file held before
            // anything was applied.
            if (seen.isEmpty()) {
                QFile f(m_ini);
                if (f.open(QIODevice::ReadOnly))
                    iniAtFirstChange = f.readAll();
            }
            seen << watched->objectName() + QLatin1Char(' ') + what;
            cursors << platform::ScreenCursor();
        }
        // Returning false lets every event go on to the watched object unchanged.
        return false;
    }

private:
    QString m_ini;
};

} // namespace

using SettingsDlgTest = SettingsFixture;

TEST_F(SettingsDlgTest, ControlsCaptionsAndItems)
{
    StartBoth();
    EXPECT_EQ(dlg->windowTitle(), "Settings");
    EXPECT_FALSE(dlg->windowFlags() & Qt::WindowCloseButtonHint) << "the dialog has no close box";
    EXPECT_EQ(dlg->GroupBox1->title(), "GUI Options");
    EXPECT_EQ(dlg->Label1->text(), "Coffer Tab Postition:");
    EXPECT_EQ(dlg->Label2->text(), "Editor Tab Postition:");
    // Both combo boxes offer the same four positions, and their indexes are the stored tab codes 0
    // to 3.
    for (const QComboBox* box : {dlg->CTP, dlg->ETP}) {
        EXPECT_EQ(Items(box), (QStringList{"Top", "Bottom", "Left", "Right"}));
        EXPECT_FALSE(box->isEditable());
    }
    EXPECT_EQ(dlg->HotTrack->text(), "Hot Track Tabs");
    EXPECT_EQ(dlg->Button2->text(), "Coffer && Editor Font"); // Qt shows "&&" as one "&"
    EXPECT_EQ(dlg->Panel1->text(), "ABC xyz 123");
    EXPECT_EQ(dlg->ShowButtons->text(), "Show Buttons in File Browser");
    EXPECT_EQ(dlg->ShowLines->text(), "Show Lines in File Browser");
    EXPECT_EQ(dlg->Button1->text(), "OK");
    EXPECT_TRUE(dlg->Button1->isDefault());
    EXPECT_EQ(dlg->Button3->text(), "Load Defaults");
    EXPECT_EQ(dlg->Button4->text(), "Cancel");
    // The timer stays idle until the dialog is opened; when it runs, it fires once after 200 ms.
    EXPECT_FALSE(dlg->Timer1->isActive());
    EXPECT_EQ(dlg->Timer1->interval(), 200);
    EXPECT_TRUE(dlg->Timer1->isSingleShot());
}

// ctp and etp are the expected combo indexes: 0 Top, 1 Bottom, 2 Left, 3 Right.
struct MirrorCase {
    const char* name;
    QByteArray settings;
    QString family;
    int points;
    bool hotTrack, showLines, showButtons;
    int ctp, etp;
};

TEST_F(SettingsDlgTest, MirrorsTheMainWindowAsStartedUp)
{
    // The defaults put the coffer tabs at the bottom (1) and the editor tabs on the right (3).
    const std::vector<MirrorCase> cases = {
        {"defaults", "", "Courier New", 8, false, true, true, 1, 3},
        {"stored",
         "FontName=Tahoma\r\nFontSize=11\r\nHotTrack=1\r\nShowLines=0\r\nCofferTabPos=2\r\nEditorTabPos=0\r\n",
         "Tahoma", 11, true, false, true, 2, 0},
        // Codes outside 0..3 put the tabs on the right, which the dialog shows as "Right".
        {"out of range", "ShowButtons=0\r\nCofferTabPos=7\r\nEditorTabPos=-1\r\n", "Courier New", 8, false, true, false,
         3, 3},
    };
    for (const MirrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is rewritten before each start, so each case reads only its own lines under
        // [Settings].
        dir.write("snippary.ini", "[Settings]\r\n" + c.settings);
        StartBoth();
        EXPECT_EQ(dlg->Panel1->font(), frm->SourceFile->font());
        EXPECT_EQ(dlg->Panel1->font().family(), c.family);
        EXPECT_EQ(dlg->Panel1->font().pointSize(), c.points);
        EXPECT_EQ(dlg->HotTrack->isChecked(), c.hotTrack);
        EXPECT_EQ(dlg->ShowLines->isChecked(), c.showLines);
        EXPECT_EQ(dlg->ShowButtons->isChecked(), c.showButtons);
        EXPECT_EQ(dlg->CTP->currentIndex(), c.ctp);
        EXPECT_EQ(dlg->ETP->currentIndex(), c.etp);
        // The dialog is released before the window, and the next StartBoth rebuilds both.
        dlg.reset();
        frm.reset();
    }
}

TEST_F(SettingsDlgTest, OkWritesTheSevenKeysInOrderThenAppliesThemAll)
{
    // HotTrack is already present, while WinLeft and the [Form] section are foreign to the dialog;
    // the expected file shows that each keeps its place.
    dir.write("snippary.ini", "[Settings]\r\nWinLeft=40\r\nHotTrack=0\r\n[Form]\r\nName=Ann\r\n");
    StartBoth();
    // Installed after start-up, so only the changes made by "OK" are noted.
    ApplyRecorder recorder(dir.file("snippary.ini"));
    for (QObject* watched :
         std::initializer_list<QObject*>{frm->SourceFile, frm->ListView1, frm->PageControl1, frm->TabPages})
        watched->installEventFilter(&recorder);

    const bool stillOpen = Open([&](TSettingsDlg* d) {
        platform::SetFont(d->Panel1, settingstest::BoldRed("Tahoma", 12), QPalette::WindowText);
        d->HotTrack->setChecked(true);
        d->ShowLines->setChecked(false);
        // CTP index 2 (Left) reaches TabPages as West, and ETP index 0 (Top) reaches PageControl1
        // as North.
        d->CTP->setCurrentIndex(2);
        d->ETP->setCurrentIndex(0);
        d->Button1->click();
    });
    // "OK" hides the dialog itself, so it was no longer visible when the driver returned.
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);

    // Keys already present keep their place; the others follow in the dialog's order.
    const QByteArray written = "[Settings]\r\nWinLeft=40\r\nHotTrack=1\r\nFontName=Tahoma\r\nFontSize=12\r\n"
                               "ShowLines=0\r\nShowButtons=1\r\nCofferTabPos=2\r\nEditorTabPos=0\r\n"
                               "[Form]\r\nName=Ann\r\n";
    EXPECT_EQ(dir.read("snippary.ini"), written);
    // The snapshot taken at the first control change already holds every key, which shows that
    // writing finishes before anything is applied.
    EXPECT_EQ(recorder.iniAtFirstChange, written) << "applied before every key was written";
    EXPECT_EQ(recorder.seen,
              (QStringList{"SourceFile font", "ListView1 font", "PageControl1 hottrack", "TabPages hottrack"}));
    // The wait cursor covers every change, and the arrow comes back once they are done.
    for (Qt::CursorShape shape : recorder.cursors)
        EXPECT_EQ(shape, Qt::WaitCursor);
    EXPECT_EQ(platform::ScreenCursor(), Qt::ArrowCursor);

    // The whole font reaches the editor and the list, style and colour included.
    for (const QWidget* shown : {static_cast<QWidget*>(frm->SourceFile), static_cast<QWidget*>(frm->ListView1)}) {
        EXPECT_EQ(shown->font().family(), "Tahoma");
        EXPECT_EQ(shown->font().pointSize(), 12);
        EXPECT_TRUE(shown->font().bold());
        EXPECT_EQ(shown->palette().color(QPalette::Text), QColor(Qt::red));
    }
    EXPECT_FALSE(frm->FileBrowser->ShowLines());
    EXPECT_TRUE(frm->FileBrowser->ShowButtons());
    EXPECT_TRUE(platform::HotTrack(frm->PageControl1));
    EXPECT_TRUE(platform::HotTrack(frm->TabPages));
    EXPECT_EQ(frm->TabPages->tabPosition(), QTabWidget::West);
    EXPECT_EQ(frm->PageControl1->tabPosition(), QTabWidget::North);

    // The next start has the stored name and size with the editor's own style and colour.
    ASSERT_TRUE(Close());
    dlg.reset();
    frm.reset();
    Start();
    EXPECT_EQ(frm->SourceFile->font().family(), "Tahoma");
    EXPECT_EQ(frm->SourceFile->font().pointSize(), 12);
    // Bold and red reached the window above but are not stored, so the next start keeps the
    // editor's own style and colour.
    EXPECT_FALSE(frm->SourceFile->font().bold());
    EXPECT_NE(frm->SourceFile->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(frm->TabPages->tabPosition(), QTabWidget::West);
    EXPECT_FALSE(frm->FileBrowser->ShowLines());
}

TEST_F(SettingsDlgTest, OkWithNothingChangedStillWritesAndAppliesEverything)
{
    StartBoth();
    // Moved away from the mirrored South, so South after "OK" proves the position is applied even
    // when no control was touched.
    frm->TabPages->setTabPosition(QTabWidget::North); // not what the dialog mirrored
    Open([](TSettingsDlg* d) { d->Button1->click(); });
    // With no file before, "OK" creates one holding exactly the seven keys in the dialog's order.
    EXPECT_EQ(dir.read("snippary.ini"), "[Settings]\r\nFontName=Courier New\r\nFontSize=8\r\nHotTrack=0\r\n"
                                        "ShowLines=1\r\nShowButtons=1\r\nCofferTabPos=1\r\nEditorTabPos=3\r\n");
    EXPECT_EQ(frm->TabPages->tabPosition(), QTabWidget::South);
}

TEST_F(SettingsDlgTest, CancelAppliesNothingAndTheChangesAreThereNextTime)
{
    StartBoth();
    const QFont editorFont = frm->SourceFile->font();
    // "Cancel", the window manager's close and Esc (which does nothing) as ways out.
    EXPECT_FALSE(Open([](TSettingsDlg* d) {
        // A change made before "Cancel" stays in the dialog, as the next opening shows.
        d->CTP->setCurrentIndex(0);
        d->Button4->click();
    }));
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(Open([](TSettingsDlg* d) {
        EXPECT_EQ(d->CTP->currentIndex(), 0);
        d->HotTrack->setChecked(true);
        // The key is sent straight to the dialog, which must still be visible afterwards.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(d, &esc);
        EXPECT_TRUE(d->isVisible()) << "Esc closed the dialog";
        // The close a window manager would send, which also ends in Rejected.
        d->close();
    }));
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    // Neither way out wrote anything, so the file was never created and the window keeps its
    // start-up look.
    EXPECT_FALSE(dir.exists("snippary.ini"));
    EXPECT_EQ(frm->TabPages->tabPosition(), QTabWidget::South);
    EXPECT_FALSE(platform::HotTrack(frm->PageControl1));
    EXPECT_EQ(frm->SourceFile->font(), editorFont);

    // Opened from the tool bar this time; a later "OK" applies what was left.
    Open(
        [](TSettingsDlg* d) {
            // The dialog object is reused, so the changes left by both cancelled openings are
            // still there; "OK" applies them, and index 0 (Top) gives North.
            EXPECT_EQ(d->CTP->currentIndex(), 0);
            EXPECT_TRUE(d->HotTrack->isChecked());
            d->Button1->click();
        },
        frm->TBItem15);
    EXPECT_EQ(frm->TabPages->tabPosition(), QTabWidget::North);
    EXPECT_TRUE(platform::HotTrack(frm->TabPages));
}

TEST_F(SettingsDlgTest, FontButtonConfirmedCancelledAndApplied)
{
    StartBoth();
    // The editor's font and text colour, which the font dialog is expected to start from through
    // the preview.
    const platform::TFont editor = platform::FontOf(frm->SourceFile, QPalette::Text);
    const platform::TFont applied = settingstest::BoldRed("Tahoma", 14);
    const platform::TFont confirmed{QFont("Courier New", 10), QColor(Qt::blue)};
    Open([&](TSettingsDlg* d) {
        FontDialogScript fonts;
        // Apply, then cancel: the preview keeps the applied font.
        fonts.then([&](platform::TFontDialog& fd) {
            EXPECT_EQ(fd.Font, editor) << "the font dialog starts from the preview";
            fd.Font = applied;
            // Apply pushes the font into the preview before the dialog is refused. Setting Font
            // afterwards checks that a refused dialog's final font is not taken.
            fd.Apply(applied);
            fd.Font = confirmed;
            return false;
        });
        d->Button2->click();
        EXPECT_EQ(platform::FontOf(d->Panel1, QPalette::WindowText), applied);
        // Confirmed: the preview takes the dialog's font.
        fonts.then([&](platform::TFontDialog& fd) {
            // The second font dialog starts from what the first one applied.
            EXPECT_EQ(fd.Font, applied);
            fd.Font = confirmed;
            return true;
        });
        d->Button2->click();
        EXPECT_EQ(platform::FontOf(d->Panel1, QPalette::WindowText), confirmed);
        EXPECT_EQ(fonts.count(), 2);
        // "Cancel" drops both font changes, so the editor and the list keep their start-up font.
        d->Button4->click();
    });
    EXPECT_EQ(platform::FontOf(frm->SourceFile, QPalette::Text), editor);
    // For the list, only the font is compared; its colour is not checked here.
    EXPECT_EQ(platform::FontOf(frm->ListView1, QPalette::Text).font, editor.font);
}

// Whether the widget, as painted, shows text in this colour (the cores of the glyphs of a large
// bold font are painted in it exactly).
bool PaintsInColour(QWidget* widget, const QColor& colour)
{
    // Grabs the widget as rendered and scans every pixel for an exact match. Antialiased edges are
    // blended, so a hit needs a solid glyph core.
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

TEST_F(SettingsDlgTest, ThePreviewShowsTheChosenColour)
{
    StartBoth();
    Open([&](TSettingsDlg* d) {
        // The start-up preview must not already contain red, or the later check would prove
        // nothing.
        ASSERT_FALSE(PaintsInColour(d->Panel1, QColor(Qt::red)));
        FontDialogScript fonts;
        fonts.then([](platform::TFontDialog& fd) {
            fd.Font = settingstest::BoldRed("Courier New", 20);
            return true;
        });
        d->Button2->click();
        EXPECT_TRUE(PaintsInColour(d->Panel1, QColor(Qt::red)));
        d->Button4->click();
    });
}

TEST_F(SettingsDlgTest, FailedWriteAppliesNothingAndKeepsTheDialogOpen)
{
    const QByteArray old = "[Settings]\r\nFontName=Tahoma\r\n";
    dir.write("snippary.ini", old);
    // With the file read-only, "OK" cannot save.
    dir.makeReadOnly("snippary.ini");
    StartBoth();
    const QFont editorFont = frm->SourceFile->font();
    MessageScript boxes;
    boxes.answer(platform::mbOK);
    const bool stillOpen = Open([&](TSettingsDlg* d) {
        d->CTP->setCurrentIndex(0);
        d->ShowLines->setChecked(false);
        platform::SetFont(d->Panel1, settingstest::BoldRed("Courier New", 20), QPalette::WindowText);
        d->Button1->click();
        // The arrow cursor is back even though the save failed.
        EXPECT_EQ(platform::ScreenCursor(), Qt::ArrowCursor);
    });
    // After the failed save the dialog stays open for another try.
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(boxes.count(), 1);
    // The error box names the full path of the file.
    EXPECT_TRUE(boxes.last().text.contains(dir.file("snippary.ini"))) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().icon, platform::MsgIcon::Error);
    // The file, the editor font, the tab position and the lines all stay as they were: nothing is
    // applied after a failed write.
    EXPECT_EQ(dir.read("snippary.ini"), old);
    EXPECT_EQ(frm->SourceFile->font(), editorFont);
    EXPECT_EQ(frm->TabPages->tabPosition(), QTabWidget::South);
    EXPECT_TRUE(frm->FileBrowser->ShowLines());
}

// The disk refusing the write part-way (a file-size limit, in a child process) must leave all seven
// values old, not the first ones new and the rest old.
TEST_F(SettingsDlgTest, AWriteCutShortLeavesEveryOldValue)
{
    const QByteArray old = "[Settings]\r\nWinLeft=40\r\n[Form]\r\nName=Ann\r\n";
    dir.write("snippary.ini", old);
    StartBoth();
    // Room for the first new line alone.
    const rlim_t limit = rlim_t(old.size() + QByteArray("FontName=Tahoma\r\n").size());
    // The limit applies only to the child process; the lambda reports back through tell.
    const testsupport::LimitedRun run = testsupport::RunWithFileSizeLimit(limit, [this](const auto& tell) {
        MessageScript boxes;
        boxes.answer(platform::mbOK);
        dlg->show();
        platform::SetFont(dlg->Panel1, {QFont("Tahoma", 12), QColor(Qt::black)}, QPalette::WindowText);
        dlg->CTP->setCurrentIndex(0);
        dlg->Button1->click();
        // E.g. "1 open" means one error box was shown and the dialog is still visible.
        tell(QByteArray::number(boxes.count()) + (dlg->isVisible() ? " open" : " closed"));
        return 0;
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.told, "1 open");
    // Compared as std::string so that a mismatch prints both texts.
    EXPECT_EQ(dir.read("snippary.ini").toStdString(), old.toStdString());
}
