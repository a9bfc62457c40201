#pragma once
// TLangManager, the language manager: edits the language list file (LanguageListFile()).
#include "ui_Languages.h"

#include <QDialog>

class TLangManager : public QDialog, public Ui::TLangManager {
    Q_OBJECT
public:
    explicit TLangManager(QWidget* owner = nullptr);
    ~TLangManager() override;

    void LangsClick();
    // Add: the new text in its sorted place, unless the list holds it already.
    void Button1Click();
    // Edit: the selected entry's text replaced in place.
    void Button4Click();
    // Remove: the selected entry.
    void Button3Click();
    // Done: the list to the file, to whoever hears Saved (the add dialog that opened it) and to the
    // editor's language box; then closes.
    void Button2Click();

signals:
    // The list was written; these are its entries.
    void Saved(const QStringList& languages);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AddSorted(const QString& text);
    bool IsListed(const QString& text) const;
    // The typed name, or empty (after the duplicate message) when it is listed already.
    QString UnlistedNewLang();
    QStringList Entries() const;
    void SaveAndHandOn();
    bool m_leaving = false;
};

// The newest language manager.
extern TLangManager* LangManager;
