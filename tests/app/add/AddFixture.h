#pragma once
// A main window with the coffer "Tools" (one item), its folder and a language list.
#include "MainFrmFixture.h"

#include "Add.h"

#include <QDialog>

namespace testsupport {

inline const QByteArray kFirstLine = "Bubble sort~Team~C~12/31/01~coffers\\Tools\\Bubble sort.cci\r\n";

class AddFixture : public MainFrmFixture {
protected:
    void WriteCoffer()
    {
        dir.write(QStringLiteral("coffers.lst"), "Tools\r\n");
        dir.write(QStringLiteral("Tools.cdb"), kFirstLine);
        dir.mkdir(QStringLiteral("coffers"));
        dir.mkdir(QStringLiteral("coffers/Tools"));
        dir.write(QStringLiteral("coffers/Tools/Bubble sort.cci"), "sort();\r\n");
        dir.write(QStringLiteral("codelangs.lst"), "C\r\nPascal\r\n");
    }

    // Fills every field of an add dialog with a valid item.
    static void Fill(TAddDlg* dlg, const QString& title = QStringLiteral("Quick sort"))
    {
        dlg->Name->setText(title);
        dlg->Author->setText(QStringLiteral("Ann"));
        dlg->Language->setCurrentIndex(dlg->Language->findText(QStringLiteral("Pascal")));
        dlg->FDate->setText(QStringLiteral("1/2/03"));
        dlg->AddCode->setPlainText(QStringLiteral("begin\nend.\n"));
    }

    static TAddDlg* AsAddDlg(QDialog* form)
    {
        auto* dlg = qobject_cast<TAddDlg*>(form);
        EXPECT_NE(dlg, nullptr) << "the modal form is not the add dialog";
        return dlg;
    }
};

} // namespace testsupport
