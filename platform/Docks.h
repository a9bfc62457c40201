#pragma once
// Dockable bars: the four docks are a main window's tool bar areas; a bar sits in a dock at a row
// (a line of bars) and a position (its offset along that line, -1 = next free place).
#include <QToolBar>

class QMainWindow;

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

    // The dock the bar sits in; nullptr while it floats or before it was docked.
    TTBDock* CurrentDock() const;
    // Docks the bar, placing every bar of that dock by its row and position.
    void SetCurrentDock(TTBDock* dock);

    // Row and position as last placed, or as the user left them by dragging the bar.
    int DockRow() const;
    void SetDockRow(int row);
    int DockPos() const;
    void SetDockPos(int pos);

private:
    int m_row = 0;
    int m_pos = -1;
    TTBDock* m_dock = nullptr;
};

} // namespace platform
