#include "Add.h"

#include "CofferData.h"
#include "DialogPlace.h"
#include "Languages.h"
#include "ItemFiles.h"
#include "Names.h"
#include "MainOperations.h"

#include "Application.h"
#include "Dialogs.h"
#include "TextFile.h"

#include <QDate>
#include <QFontMetricsF>
#include <QLocale>

// Main-window operations used: EntryFields, ActiveCoffer, AppendIndexLine, ShowEditorPage.

TAddDlg* AddDlg = nullptr;

namespace {
void warn(QWidget* parent, const QString& text, const QString& caption)
{
    platform::MessageDlg(parent, text, caption, platform::MsgIcon::Warning, platform::mbOK);
}
} // namespace

TAddDlg::TAddDlg(QWidget* owner) : QDialog(owner)
{
    setupUi(this);
    // A dialog frame without a system menu or close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(446, 322);
    QFont dialogFont(QStringLiteral("MS Sans Serif"));
    dialogFont.setPixelSize(11);
    setFont(dialogFont);
    QFont codeFont(QStringLiteral("Courier New"));
    codeFont.setPixelSize(11);
    codeFont.setStyleHint(QFont::Monospace);
    AddCode->setFont(codeFont);
    FileName->setBackgroundRole(QPalette::Button);
    QPalette buttonFace = FileName->palette();
    buttonFace.setColor(QPalette::Base, buttonFace.color(QPalette::Button));
    FileName->setPalette(buttonFace);

    connect(Name, &QLineEdit::textChanged, this, platform::Guarded(this, &TAddDlg::NameChange));
    connect(CheckBox1, &QCheckBox::toggled, this, platform::Guarded(this, &TAddDlg::CheckBox1Click));
    connect(Button1, &QPushButton::clicked, this, platform::Guarded(this, &TAddDlg::Button1Click));
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, platform::Guarded(this, &TAddDlg::Button3Click));

    FDate->setText(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    AddCode->setTabStopDistance(TabStopPixels(QApplication::font(), AddCode->font()));
    try {
        Language->addItems(platform::loadStrings(LanguageListFile()));
    } catch (const std::exception&) {
        // No language list yet: the box stays empty until languages are added.
    }
    Language->setCurrentIndex(-1);
}

TAddDlg::~TAddDlg()
{
    // The global never names a freed dialog.
    if (AddDlg == this)
        AddDlg = nullptr;
}

qreal TAddDlg::TabStopPixels(const QFont& dialogFont, const QFont& codeFont)
{
    // The stop is 2 x the horizontal dialog base unit, in dialog template units of the code box:
    // n = trunc(baseX * 4 * 0.5) units, one unit = a quarter of the box font's average width.
    // baseX is the average character width of the system (dialog) font.
    const int baseX = QFontMetrics(dialogFont).averageCharWidth();
    const int units = int(baseX * 4 * 0.5);
    return units * QFontMetricsF(codeFont).averageCharWidth() / 4.0;
}

void TAddDlg::keyPressEvent(QKeyEvent* event)
{
    // No button of this dialog answers Esc.
    if (!SwallowEscape(event))
        QDialog::keyPressEvent(event);
}

void TAddDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnDesktop(this, screen());
}

void TAddDlg::NameChange()
{
    FileName->setText(Name->text() + QStringLiteral(".cci"));
}

void TAddDlg::CheckBox1Click()
{
    AddCode->setTabChangesFocus(!CheckBox1->isChecked());
}

void TAddDlg::Button3Click()
{
    LangManager = new TLangManager(this);
    connect(LangManager, &TLangManager::Saved, this, &TAddDlg::SetLanguages);
    platform::ShowModal(LangManager);
}

void TAddDlg::SetLanguages(const QStringList& languages)
{
    Language->clear();
    Language->addItems(languages);
    Language->setCurrentIndex(-1);
}

void TAddDlg::Button1Click()
{
    const QString texts[] = {Name->text(),  Author->text(),   Language->currentText(),
                             FDate->text(), FileName->text(), AddCode->Text()};
    for (const QString& text : texts) {
        if (text.isEmpty()) {
            warn(this,
                 QStringLiteral("Cannot add item to current coffer because one or more fields are blank.\n"
                                "All fields are required to add an item."),
                 QStringLiteral("Blank Fields"));
            return;
        }
    }
    // The index line has no escapes: a "~" or a line break would split or cut the entry.
    const QString badField = FieldBreakingIndexLine({{QStringLiteral("Name"), Name->text()},
                                                     {QStringLiteral("Author"), Author->text()},
                                                     {QStringLiteral("Language"), Language->currentText()},
                                                     {QStringLiteral("Date"), FDate->text()}});
    if (!badField.isEmpty()) {
        warn(this,
             QStringLiteral("The %1 field cannot hold a \"~\" or a line break.\n"
                            "Please remove it to add the item.")
                 .arg(badField),
             QStringLiteral("Invalid Field"));
        return;
    }
    // The title names the item file inside the coffer folder, never a path elsewhere.
    if (Name->text().contains(QLatin1Char('\\')) || Name->text().contains(QLatin1Char('/'))) {
        warn(this,
             QStringLiteral("The Name field cannot hold a \"\\\" or a \"/\".\n"
                            "Please remove it to add the item."),
             QStringLiteral("Invalid Field"));
        return;
    }

    TMainFrmOperations* frm = MainOperations();
    for (const QString& title : frm->EntryFields(kTitle)) {
        if (SameName(title, Name->text())) {
            warn(this, QStringLiteral("An item in the coffer already exists with the name \"%1\".").arg(Name->text()),
                 QStringLiteral("Already Exists"));
            return;
        }
    }

    const QString coffer = frm->ActiveCoffer();
    const QString itemPath = FreeItemPath(coffer, FileName->text(), frm->EntryFields(kItemPath));
    // A coffer listed by hand may hold what its items' paths cannot carry in the index.
    if (BreaksIndexLine(itemPath)) {
        warn(this,
             QStringLiteral("The coffer name %1 cannot hold a \"~\" or a line break.\n"
                            "Items cannot be added to this coffer.")
                 .arg(coffer),
             QStringLiteral("Invalid Name"));
        return;
    }
    const QString line = FormatIndexLine(
        {Name->text(), Author->text(), Language->currentText(), FDate->text(), itemPath});

    // The item file goes first: should the index write fail, nothing names the new file and a
    // retry writes it again, so the list, csData and the index file never disagree.
    platform::saveMemoText(ItemFileOnDisk(itemPath), AddCode->Text());
    frm->AppendIndexLine(line);
    frm->ShowEditorPage();
    accept();
}
