#pragma once
// Controls with the events the forms are written against: a list view that reports clicks,
// double-clicks, keys (as virtual-key codes) and resizes, and a label that reports clicks.
#include <QLabel>
#include <QTreeWidget>
#include <functional>

class QAction;
class QKeyEvent;

namespace platform {

// Connects a command's click to its handler. A checkable action's own check flip is undone first,
// so its check changes only as the handler sets it, as with tool-bar items.
// Exceptions from the handler are shown, not let through Qt.
void ConnectClick(QAction* action, QObject* context, std::function<void()> handler);

// A form's handler method, connected the same way.
template <class Form, class Base>
void ConnectClick(QAction* action, Form* form, void (Base::*method)())
{
    ConnectClick(action, form, [form, method] { (form->*method)(); });
}

// Virtual-key codes of the keys the forms handle.
enum VirtualKey : int { VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_ESCAPE = 27, VK_DELETE = 46 };
// The virtual-key code of a key event (letters and digits as their upper-case character code).
int VirtualKeyOf(const QKeyEvent* event);

class TListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TListView(QWidget* parent = nullptr);

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void(int key)> OnKeyDown;
    std::function<void(QChar key)> OnKeyPress;
    std::function<void()> OnResize;

    // Drag and drop (platform/DragDrop.h): positions in the list's client (viewport) coordinates.
    std::function<void(QObject* source, int x, int y, bool& accept)> OnDragOver;
    std::function<void(QObject* source, int x, int y)> OnDragDrop;
    // The entry in the row at a client position, or nullptr (also beside the last column).
    QTreeWidgetItem* EntryAt(int x, int y) const;
    // Scrolls by one line, as the scroll bar's arrows do.
    void ScrollLine(bool down);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

class TClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit TClickLabel(QWidget* parent = nullptr);
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace platform
