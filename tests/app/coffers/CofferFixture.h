#pragma once
// A main window with coffers on disk, and drivers for the create and remove dialogs as a user
// works them.
#include "MainFrmFixture.h"

#include "Newcoffer.h"
#include "Removec.h"

#include <QDir>
#include <ostream>
#include <utility>
#include <vector>

// Readable failure output for names and lists of names.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace testsupport {

class CofferFixture : public MainFrmFixture {
protected:
    static QStringList Items(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    QStringList Coffers() const { return Items(frm->ChangeCoffer); }

    // The coffer list and each coffer's index, one line "title~x~C~1/1/01~<item path>" per title.
    void WriteCoffers(const std::vector<std::pair<QString, QStringList>>& coffers,
                      const QStringList& languages = {}) const
    {
        std::vector<std::pair<QString, QByteArray>> indexes;
        for (const auto& [name, titles] : coffers) {
            QByteArray index;
            for (const QString& title : titles)
                index += (title + "~x~C~1/1/01~coffers\\" + name + "\\" + title + ".cci\r\n").toUtf8();
            indexes.emplace_back(name, index);
        }
        WriteData(indexes, languages);
    }

    // Both selectors hold the same entries and the same selection.
    void ExpectSelectorsInStep(const QStringList& entries, int selected) const
    {
        EXPECT_EQ(Items(frm->ChangeCoffer), entries);
        EXPECT_EQ(Items(frm->WelcomeCoffer), entries);
        EXPECT_EQ(frm->ChangeCoffer->currentIndex(), selected);
        EXPECT_EQ(frm->WelcomeCoffer->currentIndex(), selected);
    }

    // Types a name into the create dialog and presses "Add Coffer" when it is enabled, else
    // "Cancel". Returns the dialog's result.
    int CreateCoffer(const QString& typed)
    {
        ModalScript modal;
        int result = -1;
        modal.then([&](QDialog* form) {
            auto* dlg = qobject_cast<TNewCofferDlg*>(form);
            EXPECT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Create Coffer"));
            EXPECT_FALSE(dlg->Button1->isEnabled()) << "enabled at opening";
            dlg->NewCofferName->insert(typed);
            (dlg->Button1->isEnabled() ? dlg->Button1 : dlg->Button2)->click();
            result = dlg->result();
            return result;
        });
        frm->NewCofferClick();
        EXPECT_EQ(modal.count(), 1);
        return result;
    }

    // Opens the remove dialog and hands it to drive; returns the dialog's result.
    int RemoveCoffer(const std::function<void(TRemoveCofferDlg*)>& drive)
    {
        ModalScript modal;
        int result = -1;
        modal.then([&](QDialog* form) {
            auto* dlg = qobject_cast<TRemoveCofferDlg*>(form);
            EXPECT_NE(dlg, nullptr);
            if (dlg) {
                drive(dlg);
                result = dlg->result();
            }
            return result;
        });
        frm->RemCofferClick();
        EXPECT_EQ(modal.count(), 1);
        return result;
    }

    // Every name in the working folder and its sub-folders, relative to it, sorted.
    QStringList Tree() const
    {
        QStringList out;
        const QDir root(dir.path());
        std::function<void(const QString&)> walk = [&](const QString& folder) {
            const QDir d(folder);
            for (const QFileInfo& info :
                 d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
                out << root.relativeFilePath(info.filePath());
                if (info.isDir() && !info.isSymLink())
                    walk(info.filePath());
            }
        };
        walk(dir.path());
        out.sort();
        return out;
    }
};

} // namespace testsupport
