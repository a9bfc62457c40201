#pragma once
// A coffer "Tools" of three items (the second one's file is missing on request) beside an empty
// coffer "Other", and the ways a user opens an entry.
#include "MainFrmFixture.h"

#include "Controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace editortest {

inline const QByteArray kToolsIndex = "Alpha~Ann~C~12/31/01~coffers\\Tools\\Alpha.cci\r\n"
                                      "Beta~Bob~Pascal~1/2/02~coffers\\Tools\\Beta.cci\r\n"
                                      "Gamma~Gil~Cobol~7/4/99~coffers\\Tools\\Gamma.cci\r\n";

class EditorFixture : public testsupport::MainFrmFixture {
protected:
    void SetUp() override
    {
        RearrangeMode = false;
        OpenItemIndex = 0;
        WriteData({{"Tools", kToolsIndex}, {"Other", ""}}, {"C", "Pascal"});
        dir.write("coffers/Tools/Alpha.cci", "int a;\r\nint b;");
        dir.write("coffers/Tools/Beta.cci", "begin\r\nend.\r\n");
        dir.write("coffers/Tools/Gamma.cci", "DISPLAY 'G'.");
    }
    void TearDown() override { RearrangeMode = false; }

    void PressKey(QWidget* target, Qt::Key key) const
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
    // Double-clicks the entry in the list, as the mouse would.
    void DoubleClick(int row) const
    {
        platform::TListView* list = frm->ListView1;
        const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
        QApplication::sendEvent(list->viewport(), &release);
        QApplication::sendEvent(list->viewport(), &dbl);
        QApplication::sendEvent(list->viewport(), &release);
    }
    // Selects the entry and presses Enter in the list.
    void Open(int row) const
    {
        Select(row);
        PressKey(frm->ListView1, Qt::Key_Return);
    }
};

} // namespace editortest
