#pragma once
// The coffer "Tools" with the four entries A, B, C, D (their item files on disk), the index file
// written with lone LF line breaks so that any rewrite shows as CR LF.
#include "MainFrmFixture.h"

#include "Controls.h"
#include "DragDrop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace itemstest {

inline QByteArray Line(const char* title)
{
    return QByteArray(title) + "~au" + title + "~C~1/1/01~coffers\\Tools\\" + title + ".cci";
}

inline const QByteArray kOriginalIndex = Line("A") + "\n" + Line("B") + "\n" + Line("C") + "\n" + Line("D") + "\n";

// The index as an index save writes it, for the titles in this order.
inline QByteArray SavedIndex(const QList<const char*>& titles)
{
    QByteArray out;
    for (const char* t : titles)
        out += Line(t) + "\r\n";
    return out;
}

class ItemsFixture : public testsupport::MainFrmFixture {
protected:
    void SetUp() override
    {
        RearrangeMode = false;
        dir.write("coffers.lst", "Tools\r\n");
        dir.write("Tools.cdb", kOriginalIndex);
        for (const char* t : {"A", "B", "C", "D"})
            dir.write(QStringLiteral("coffers/Tools/%1.cci").arg(t), QByteArray("code of ") + t);
        Start();
    }
    void TearDown() override
    {
        platform::CancelDrag();
        RearrangeMode = false;
    }

    QStringList Titles() const
    {
        QStringList out;
        for (int i = 0; i < frm->ListView1->topLevelItemCount(); ++i)
            out << frm->ListView1->topLevelItem(i)->text(0);
        return out;
    }
    QByteArray Index() const { return dir.read("Tools.cdb"); }
    // Centre of an entry in the list's client (viewport) coordinates.
    QPoint CentreOf(int row) const
    {
        return frm->ListView1->visualItemRect(frm->ListView1->topLevelItem(row)).center();
    }

    // Mouse events as the window system delivers them to the widget under the pointer.
    static void Send(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, to->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
    }
    static void Click(QWidget* to, QPoint at)
    {
        Send(to, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Send(to, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    static void Move(QWidget* to, QPoint at) { Send(to, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    static void Key(QWidget* to, Qt::Key key, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &press);
    }
};

} // namespace itemstest
