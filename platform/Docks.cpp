/*
 * Keeps a main window's toolbars in fixed rows per tool bar area: a TTBDock names one area of one
 * window, and each TTBToolbar records its dock, row and position. The row and position setters
 * only store numbers; the layout changes only when SetCurrentDock rebuilds the whole dock.
 */
#include "Docks.h"

#include <QMainWindow>
#include <algorithm>

namespace platform {

TTBDock::TTBDock(QMainWindow* window, Qt::ToolBarArea area, const QString& name)
    : QObject(window), m_window(window), m_area(area)
{
    setObjectName(name);
}

TTBToolbar::TTBToolbar(QWidget* parent) : QToolBar(parent) {}

TTBDock* TTBToolbar::CurrentDock() const
{
    auto* window = qobject_cast<QMainWindow*>(parentWidget());
    // Null also once the user has dragged the bar into another area than its dock's.
    if (!m_dock || !window || isFloating() || window->toolBarArea(const_cast<TTBToolbar*>(this)) != m_dock->Area())
        return nullptr;
    return m_dock;
}

void TTBToolbar::SetCurrentDock(TTBDock* dock)
{
    if (!dock)
        return;
    m_dock = dock;
    QMainWindow* window = dock->Window();
    // Re-place every bar of the dock in order of row, then position, one line per row.
    std::vector<TTBToolbar*> bars;
    for (auto* bar : window->findChildren<TTBToolbar*>(Qt::FindDirectChildrenOnly))
        if (bar == this || (bar->m_dock == dock && !bar->isFloating()))
            bars.push_back(bar);
    std::stable_sort(bars.begin(), bars.end(), [](const TTBToolbar* a, const TTBToolbar* b) {
        return a->m_row != b->m_row ? a->m_row < b->m_row : a->m_pos < b->m_pos;
    });
    // removeToolBar hides a bar, so each one's visibility is kept here and given back when it is
    // added again.
    std::vector<bool> hidden;
    for (auto* bar : bars) {
        hidden.push_back(bar->isHidden());
        window->removeToolBar(bar);
    }
    int lastRow = 0;
    bool first = true;
    for (size_t i = 0; i < bars.size(); ++i) {
        TTBToolbar* bar = bars[i];
        // Breaks fall only where the row changes, so rows 0, 0 and 3 make two lines.
        if (!first && bar->m_row != lastRow)
            window->addToolBarBreak(dock->Area());
        window->addToolBar(dock->Area(), bar);
        bar->setVisible(!hidden[i]);
        lastRow = bar->m_row;
        first = false;
    }
}

int TTBToolbar::DockRow() const
{
    return m_row;
}

void TTBToolbar::SetDockRow(int row)
{
    m_row = row;
}

int TTBToolbar::DockPos() const
{
    return m_pos;
}

void TTBToolbar::SetDockPos(int pos)
{
    m_pos = pos;
}

} // namespace platform
