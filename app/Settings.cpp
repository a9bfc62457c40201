/*
 * Edits the main window's view settings: the font, list lines and buttons, hot tracking and both
 * tab positions. The constructor fills the controls from MainOperations()->ViewSettings(), and
 * Panel1 serves as a font preview that the font dialog changes and "OK" reads back. "OK" commits
 * seven keys to the settings file in one deferred write and only then applies the same values to
 * the main window. "Load Defaults" saves the coffer data, deletes the settings file and starts a
 * new instance with the argument "settings" before this one ends. In that new instance, Timer1's
 * tick reports the restore.
 */
#include "Settings.h"

#include "DialogPlace.h"
#include "MainSettings.h"
#include "MainOperations.h"

#include "Application.h"
#include "Dialogs.h"
#include "Files.h"
#include "FontDialog.h"
#include "IniFile.h"
#include "Shell.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

using mainsettings::kSection;

TSettingsDlg* SettingsDlg = nullptr;

namespace {
// The preview draws in its window-text colour.
constexpr QPalette::ColorRole kPreviewRole = QPalette::WindowText;
} // namespace

bool StartedForSettings()
{
    // Without an application instance there is no command line to read, so the answer is false.
    const auto* app = platform::TApplication::instance();
    return app && app->ParamStr(1) == QByteArrayLiteral("settings");
}

TSettingsDlg::TSettingsDlg(QWidget* owner) : QDialog(owner)
{
    setupUi(this);
    // With CustomizeWindowHint, only the hints listed here apply, so the title bar has no close,
    // minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Panel1->setBackgroundRole(QPalette::Base);
    // On a Base background a label paints in the Text colour unless told otherwise.
    Panel1->setForegroundRole(kPreviewRole);
    // The size is fixed before centring, so the centre is worked out from the final size.
    setFixedSize(sizeHint());
    CentreOnDesktop(this, QGuiApplication::primaryScreen());

    FontDialog1 = new platform::TFontDialog(this);
    FontDialog1->setObjectName(QStringLiteral("FontDialog1"));
    // Apply in the font dialog updates the preview straight away, while the font dialog stays
    // open.
    FontDialog1->OnApply = [this] { FontDialog1Apply(); };

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(200);
    Timer1->setSingleShot(true);

    connect(Button1, &QPushButton::clicked, this, platform::Guarded(this, &TSettingsDlg::Button1Click));
    connect(Button2, &QPushButton::clicked, this, platform::Guarded(this, &TSettingsDlg::Button2Click));
    connect(Button3, &QPushButton::clicked, this, platform::Guarded(this, &TSettingsDlg::Button3Click));
    // "Cancel" only rejects; Esc is swallowed in keyPressEvent, so this button is the only way to
    // leave without saving.
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(Timer1, &QTimer::timeout, this, platform::Guarded(this, &TSettingsDlg::Timer1Timer));

    // Taken once: what the user changes and leaves with "Cancel" is shown again next time.
    const TViewSettings view = MainOperations()->ViewSettings();
    platform::SetFont(Panel1, view.font, kPreviewRole);
    ShowLines->setChecked(view.showLines);
    ShowButtons->setChecked(view.showButtons);
    HotTrack->setChecked(view.hotTrack);
    // The combo index is the stored code: Button1Click writes currentIndex() as is and maps it
    // back with TabPositionFromCode, so the item order must follow the codes.
    CTP->setCurrentIndex(mainsettings::TabPositionCode(view.cofferTabs));
    ETP->setCurrentIndex(mainsettings::TabPositionCode(view.editorTabs));
}

TSettingsDlg::~TSettingsDlg()
{
    // The global is cleared only while it still points at this instance, so a newer dialog it
    // refers to is not dropped.
    if (SettingsDlg == this)
        SettingsDlg = nullptr;
}

void TSettingsDlg::keyPressEvent(QKeyEvent* event)
{
    // "Cancel" is not the dialog's cancel button: Esc does nothing.
    if (!SwallowEscape(event))
        QDialog::keyPressEvent(event);
}

void TSettingsDlg::Button1Click()
{
    // The wait cursor is reset on both paths: the catch below resets it and rethrows, and the
    // normal end resets it before accept().
    platform::SetScreenCursor(Qt::WaitCursor);
    try {
        // One replace for the seven keys: a failed write leaves every old value as it was.
        platform::TIniFile ini(mainsettings::SettingsFileName(), platform::TIniFile::Deferred);
        // Font name and size come from the preview panel, which holds whatever Button2Click or
        // FontDialog1Apply last set.
        ini.WriteString(kSection, QStringLiteral("FontName"), Panel1->font().family());
        ini.WriteInteger(kSection, QStringLiteral("FontSize"), Panel1->font().pointSize());
        ini.WriteBool(kSection, QStringLiteral("HotTrack"), HotTrack->isChecked());
        ini.WriteBool(kSection, QStringLiteral("ShowLines"), ShowLines->isChecked());
        ini.WriteBool(kSection, QStringLiteral("ShowButtons"), ShowButtons->isChecked());
        ini.WriteInteger(kSection, QStringLiteral("CofferTabPos"), CTP->currentIndex());
        ini.WriteInteger(kSection, QStringLiteral("EditorTabPos"), ETP->currentIndex());
        // The deferred writes above reach the file only here.
        ini.UpdateFile();
    } catch (...) {
        platform::SetScreenCursor(Qt::ArrowCursor);
        throw;
    }

    // Reached only after the file write succeeded, so the main window never shows settings that
    // were not stored.
    TViewSettings view;
    view.font = platform::FontOf(Panel1, kPreviewRole);
    view.showLines = ShowLines->isChecked();
    view.showButtons = ShowButtons->isChecked();
    view.hotTrack = HotTrack->isChecked();
    view.cofferTabs = mainsettings::TabPositionFromCode(CTP->currentIndex());
    view.editorTabs = mainsettings::TabPositionFromCode(ETP->currentIndex());
    MainOperations()->SetViewSettings(view);

    platform::SetScreenCursor(Qt::ArrowCursor);
    accept();
}

void TSettingsDlg::Button2Click()
{
    // The dialog starts from the preview's current font; when it is accepted, its font replaces
    // the preview's.
    FontDialog1->Font = platform::FontOf(Panel1, kPreviewRole);
    if (FontDialog1->Execute(this))
        platform::SetFont(Panel1, FontDialog1->Font, kPreviewRole);
}

void TSettingsDlg::FontDialog1Apply()
{
    platform::SetFont(Panel1, FontDialog1->Font, kPreviewRole);
}

void TSettingsDlg::Button3Click()
{
    // Any answer other than Yes returns with nothing saved or deleted.
    if (platform::MessageDlg(this,
                             QStringLiteral("This action will restore all default settings (coffer data will NOT be "
                                            "destroyed)!"),
                             QStringLiteral("Really Restore?"), platform::MsgIcon::Warning,
                             platform::mbYes | platform::mbNo)
        != platform::mbYes)
        return;

    // This instance ends without its normal close; the coffer data that close would write must
    // not be lost. A failed write stops here, with the settings file still in place.
    MainOperations()->SaveDataFiles();

    // Removing the settings file is what brings back the defaults. If the deletion fails, the
    // program keeps running with its settings intact.
    if (!platform::deleteFile(mainsettings::SettingsFileName())) {
        platform::MessageDlg(this,
                             QStringLiteral("An error occured when trying to delete the settings file.\n(Is the file "
                                            "in use with another program?)"),
                             QStringLiteral("Error"), platform::MsgIcon::Error, platform::mbOK);
        return;
    }

    platform::MessageDlg(this, QStringLiteral("Snippary will now restart."), QStringLiteral("Restart"),
                         platform::MsgIcon::Information, platform::mbOK);

    auto* app = platform::TApplication::instance();
    // The new instance receives "settings" as argument 1, which StartedForSettings detects.
    if (!platform::ShellExecute(this, app->ExeName(), QStringLiteral("settings"))) {
        // Ending now would leave the user with no program at all.
        platform::MessageDlg(this,
                             QStringLiteral("Snippary could not be started again. This window stays open; the "
                                            "default settings take effect the next time you start Snippary."),
                             QStringLiteral("Restart"), platform::MsgIcon::Error, platform::mbOK);
        return;
    }

    MainOperations()->ShowBrowserTab();
    // Ends this instance only after the new one has been started.
    app->Terminate();
}

void TSettingsDlg::Timer1Timer()
{
    // The timer stops before the modal message, so it cannot tick again while the message is up.
    Timer1->stop();
    // The message appears only in an instance started by "Load Defaults".
    if (StartedForSettings())
        platform::MessageDlg(this, QStringLiteral("Your Snippary settings have been restored to their original state."),
                             QStringLiteral("Done"), platform::MsgIcon::Information, platform::mbOK);
}
