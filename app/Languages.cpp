#include "Languages.h"

#include "CofferData.h"
#include "DialogPlace.h"
#include "Names.h"
#include "MainOperations.h"

#include "Application.h"
#include "Dialogs.h"
#include "TextFile.h"

#include <QCloseEvent>
#include <QScopedValueRollback>

// Main-window operations used: LanguagesChanged.

TLangManager* LangManager = nullptr;

TLangManager::TLangManager(QWidget* owner) : QDialog(owner)
{
    setupUi(this);
    // A dialog frame without a system menu or close box: Done is the only way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(232, 160);

    connect(Langs, &QListWidget::itemSelectionChanged, this, platform::Guarded(this, &TLangManager::LangsClick));
    connect(Button1, &QPushButton::clicked, this, platform::Guarded(this, &TLangManager::Button1Click));
    connect(Button4, &QPushButton::clicked, this, platform::Guarded(this, &TLangManager::Button4Click));
    connect(Button3, &QPushButton::clicked, this, platform::Guarded(this, &TLangManager::Button3Click));
    connect(Button2, &QPushButton::clicked, this, platform::Guarded(this, &TLangManager::Button2Click));

    try {
        for (const QString& line : platform::loadStrings(LanguageListFile()))
            AddSorted(line);
    } catch (const std::exception&) {
        // No language list yet: Done creates it.
    }
    Langs->setCurrentRow(-1);
}

TLangManager::~TLangManager()
{
    if (LangManager == this)
        LangManager = nullptr;
}

void TLangManager::keyPressEvent(QKeyEvent* event)
{
    // There is no cancel: Esc must not leave without saving.
    if (!SwallowEscape(event))
        QDialog::keyPressEvent(event);
}

void TLangManager::closeEvent(QCloseEvent* event)
{
    // Window managers may offer a close box and Alt+F4 whatever the flags: that way out is Done too.
    event->accept();
    if (m_leaving || !isVisible())
        return;
    platform::RunGuarded([this] { Button2Click(); });
}

void TLangManager::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnDesktop(this, screen());
}

void TLangManager::AddSorted(const QString& text)
{
    // After the entries that sort equal, so entries of equal text keep their file order.
    int row = Langs->count();
    for (int i = 0; i < Langs->count(); ++i) {
        if (QString::compare(Langs->item(i)->text(), text, Qt::CaseInsensitive) > 0) {
            row = i;
            break;
        }
    }
    Langs->insertItem(row, text);
}

bool TLangManager::IsListed(const QString& text) const
{
    for (int i = 0; i < Langs->count(); ++i)
        if (SameName(Langs->item(i)->text(), text))
            return true;
    return false;
}

QStringList TLangManager::Entries() const
{
    QStringList entries;
    for (int i = 0; i < Langs->count(); ++i)
        entries << Langs->item(i)->text();
    return entries;
}

void TLangManager::LangsClick()
{
    const QList<QListWidgetItem*> selected = Langs->selectedItems();
    if (!selected.isEmpty())
        NewLang->setText(selected.first()->text());
}

QString TLangManager::UnlistedNewLang()
{
    const QString text = NewLang->text();
    if (text.isEmpty() || !IsListed(text))
        return text;
    platform::MessageDlg(this, QStringLiteral("Languages already exists in the language database."),
                         QStringLiteral("Already Exists."), platform::MsgIcon::Warning, platform::mbOK);
    return QString();
}

void TLangManager::Button1Click()
{
    const QString text = UnlistedNewLang();
    if (!text.isEmpty())
        AddSorted(text);
    NewLang->clear();
    NewLang->setFocus();
}

void TLangManager::Button4Click()
{
    const QList<QListWidgetItem*> selected = Langs->selectedItems();
    if (selected.isEmpty())
        return;
    const QString text = UnlistedNewLang();
    if (!text.isEmpty())
        selected.first()->setText(text);
    NewLang->clear();
    NewLang->setFocus();
}

void TLangManager::Button3Click()
{
    const QList<QListWidgetItem*> selected = Langs->selectedItems();
    if (selected.isEmpty())
        return;
    const QSignalBlocker quiet(Langs);
    delete selected.first();
    Langs->setCurrentRow(-1);
    Langs->clearSelection();
}

void TLangManager::Button2Click()
{
    const QScopedValueRollback leaving(m_leaving, true);
    // Done closes the dialog even when the save fails; the failure still reaches the exception box.
    try {
        SaveAndHandOn();
    } catch (...) {
        reject();
        throw;
    }
    reject();
}

void TLangManager::SaveAndHandOn()
{
    const QStringList entries = Entries();
    platform::saveStrings(LanguageListFile(), entries);
    emit Saved(entries);
    if (TMainFrmOperations* frm = MainOperations())
        frm->LanguagesChanged(entries);
}
