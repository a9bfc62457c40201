#pragma once
// Controls with the events the forms are written against: a list view that reports clicks,
// double-clicks, keys (as virtual-key codes) and resizes, and a label that reports clicks.
#include "ListItem.h"

#include <QLabel>
#include <QTreeView>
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

// A list of entries over a model: the entry's caption in column 0, its sub-items in the columns
// after it. The entry names follow the item widgets' (topLevelItem ...) so the forms read as before.
class TListView : public QTreeView {
    Q_OBJECT
public:
    explicit TListView(QWidget* parent = nullptr);

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void(int key)> OnKeyDown;
    // A handler that sets the key to a null character keeps it from the list (no type-ahead).
    std::function<void(QChar& key)> OnKeyPress;
    std::function<void()> OnResize;

    // Drag and drop (platform/DragDrop.h): positions in the list's client (viewport) coordinates.
    std::function<void(QObject* source, int x, int y, bool& accept)> OnDragOver;
    std::function<void(QObject* source, int x, int y)> OnDragDrop;
    // The entry in the row at a client position, or a null entry (also beside the last column).
    TListItem EntryAt(int x, int y) const;
    // Scrolls by one line, as the scroll bar's arrows do.
    void ScrollLine(bool down);

    int topLevelItemCount() const;
    // The entry at a position, or a null entry past the end.
    TListItem topLevelItem(int row) const;
    int indexOfTopLevelItem(const TListItem& entry) const { return entry.Index(); }
    // The selected entry (the list selects one at most), or a null entry.
    TListItem SelectedItem() const;
    TListItem currentItem() const;
    // Makes the entry current and the only one selected.
    void setCurrentItem(const TListItem& entry);
    QRect visualItemRect(const TListItem& entry) const;
    // An entry with these texts (caption first) appended at the end.
    TListItem AddEntry(const QStringList& texts);
    // Every entry removed.
    void clear();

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
