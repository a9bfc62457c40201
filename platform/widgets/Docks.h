#pragma once
// Dockable bars: the four docks are a main window's tool bar areas; a bar sits in a dock at a row
// (a line of bars, 0 nearest the top or left) and a position (its offset in pixels along that
// line; -1 = none of its own, at the start of the row).
#include <QToolBar>

#include <optional>

class QLabel;
class QMenu;
class QMainWindow;
class QToolButton;

namespace platform {

class TTBDock : public QObject {
    Q_OBJECT
public:
    TTBDock(QMainWindow* window, Qt::ToolBarArea area, const QString& name);
    Qt::ToolBarArea Area() const { return m_area; }
    QMainWindow* Window() const { return m_window; }

private:
    QMainWindow* m_window;
    Qt::ToolBarArea m_area;
};

class TTBToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit TTBToolbar(QWidget* parent = nullptr);

    // The dock the bar really sits in (also after the user dragged it); nullptr while it floats.
    TTBDock* CurrentDock() const;
    // Docks the bar, placing every bar of that dock by its row and position: one line per row,
    // in row order; within a row by position.
    void SetCurrentDock(TTBDock* dock);

    // Row and position as last placed; once the user has moved the bar (or another bar moved it),
    // where it is laid out now.
    int DockRow() const;
    void SetDockRow(int row);
    int DockPos() const;
    void SetDockPos(int pos);

    bool Floating() const { return isFloating(); }
    // Takes the bar out of its dock into a window of its own, as dragging it off the dock does.
    // Docking it again goes through SetCurrentDock.
    void SetFloating(bool floating);

    // Whether the bar can be hidden by the user: the window's bar menu offers it, and the bar's
    // caption carries a close button while it floats.
    void SetCloseButton(bool on);

    // A menu bar: its drop-down buttons are the window's menus. F10, or Alt pressed and released
    // on its own, opens the first one while the bar's window is active; Left and Right then go
    // to the neighbouring menus.
    void SetMenuBar(bool on);
    bool MenuBar() const { return m_menuKeys != nullptr; }

    // While the bar floats it is a small window of its own, headed by a caption strip
    // ("FloatingCaption": its title, "FloatingClose": the button that hides it); by dragging the
    // strip the window moves.
    QWidget* FloatingCaption() const { return m_caption; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Place {
        int row;
        int pos;
        bool operator==(const Place&) const = default;
    };
    QMainWindow* Window() const;
    // Where the layout has put the bar; nothing while it floats or is not shown. While it is
    // being hidden, its geometry is still the last one laid out.
    std::optional<Place> LaidOutPlace(bool hiding = false) const;
    // The place the bar has been moved to since it was placed, if it has been moved.
    std::optional<Place> MovedPlace() const;
    // Keeps a moved bar's place, so a bar hidden or floated still reports where it was.
    void RememberPlace(bool hiding = false);
    // Where the layout first put the bar after it was placed: a bar still there was not moved.
    void TakeBaseline();

    // Gives the bar a row of its own again when it shares one with another bar.
    void KeepOwnRow();

    void BuildCaption();
    // Shows the caption while the bar is a window of its own, and hides it once it is docked.
    void UpdateCaption();
    void PlaceCaption();
    // Qt's bar layout puts the buttons at the top of the bar, whatever margin the bar keeps.
    void KeepButtonsBelowCaption();

    class MenuKeys;
    friend class MenuKeys;

    int m_row = 0;
    int m_pos = -1;
    bool m_placing = false;
    bool m_sharePending = false;
    std::optional<Place> m_baseline;
    bool m_closeButton = true;
    MenuKeys* m_menuKeys = nullptr;
    QWidget* m_caption = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_close = nullptr;
    std::optional<QPoint> m_dragFrom; // the pointer's offset into the window while the caption is dragged
};

} // namespace platform
