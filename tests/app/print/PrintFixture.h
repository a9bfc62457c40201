#pragma once
// A coffer "Tools" with one item, "Demo", whose text each test gives; the item is opened into
// the editor as a user opens it.
#include "MainFrmFixture.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace printtest {

class PrintFixture : public testsupport::MainFrmFixture {
protected:
    void SetUp() override
    {
        RearrangeMode = false;
        OpenItemIndex = 0;
        WriteData({{"Tools", "Demo~Ann~C~12/31/01~coffers\\Tools\\Demo.cci\r\n"}}, {"C"});
    }

    TMainFrm* OpenItem(const QByteArray& text)
    {
        dir.write("coffers/Tools/Demo.cci", text);
        Start();
        Select(0);
        frm->ListView1DblClick();
        EXPECT_EQ(frm->TitleLabel->text(), " Demo");
        return frm.get();
    }

    // Runs a handler as the event loop does, so what it throws reaches the exception box.
    void RunAsEvent(void (TMainFrm::*handler)()) const
    {
        TMainFrm* window = frm.get();
        QMetaObject::invokeMethod(
            window, [window, handler] { (window->*handler)(); }, Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }
};

// "line 1" .. "line n", each ending with CR LF.
inline QByteArray NumberedLines(int n)
{
    QByteArray out;
    for (int i = 1; i <= n; ++i)
        out += "line " + QByteArray::number(i) + "\r\n";
    return out;
}

} // namespace printtest
