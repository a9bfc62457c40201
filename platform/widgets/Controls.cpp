/*
 * Connects Qt widgets to the forms' event-handler style. ConnectClick wraps an action's triggered
 * signal. VirtualKeyOf turns key events into virtual-key codes. TListView and TClickLabel override
 * Qt's mouse, key and resize events and call their std::function handlers, each only when set and
 * through RunGuarded. In every override except key presses, Qt's own handling runs first, so
 * handlers see the widget's state after the event.
 */
#include "Controls.h"

#include "Application.h"
#include "DragDrop.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>

namespace platform {

void ConnectClick(QAction* action, QObject* context, std::function<void()> handler)
{
    // The handler is wrapped by Guarded once, when the connection is made, not on each trigger;
    // the connection ends when context is destroyed.
    QObject::connect(action, &QAction::triggered, context,
                     [action, handler = Guarded(std::move(handler))](bool checked) {
                         // Qt has already flipped the check when triggered arrives, and checked is
                         // that new state, so setting !checked restores the old one.
                         if (action->isCheckable()) {
                             // The blocker keeps the restore from emitting toggled or changed
                             // again.
                             const QSignalBlocker quiet(action);
                             action->setChecked(!checked);
                         }
                         handler();
                     });
}

int VirtualKeyOf(const QKeyEvent* event)
{
    // The five named keys map to fixed codes; Return and keypad Enter both give VK_RETURN.
    switch (event->key()) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Delete: return VK_DELETE;
    default: break;
    }
    const int key = event->key();
    // Qt's codes for 0-9 and A-Z equal their upper-case character codes, so they pass through
    // unchanged: pressing a gives Qt::Key_A, 0x41, 'A'. Every other key gives 0, which
    // keyPressEvent treats as no key.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;
    return 0;
}

TListView::TListView(QWidget* parent) : QTreeView(parent)
{
    // Every row is one line of the same font and picture: the view need not measure 100,000 rows.
    setUniformRowHeights(true);
    // Without an OnDragOver handler every drag is refused; without OnDragDrop a drop does nothing.
    SetDragEvents(
        this,
        [this](QObject* source, int x, int y, bool& accept) {
            if (OnDragOver)
                OnDragOver(source, x, y, accept);
            else
                accept = false;
        },
        [this](QObject* source, int x, int y) {
            if (OnDragDrop)
                OnDragDrop(source, x, y);
        });
}

TListItem TListView::EntryAt(int x, int y) const
{
    // A point outside the viewport gives a null entry before any row is looked up.
    if (x < 0 || y < 0 || x >= viewport()->width() || y >= viewport()->height())
        return {};
    // Whole rows are entries: a point right of the last column still names its row.
    const QModelIndex at = indexAt(QPoint(columnViewportPosition(0), y));
    return at.isValid() ? TListItem(model(), at.row()) : TListItem();
}

int TListView::topLevelItemCount() const
{
    // Without a model the list counts as empty, so AddEntry can call this before it checks the
    // model.
    return model() ? model()->rowCount(rootIndex()) : 0;
}

TListItem TListView::topLevelItem(int row) const
{
    return TListItem(model(), row);
}

TListItem TListView::SelectedItem() const
{
    if (!selectionModel())
        return {};
    const QModelIndexList rows = selectionModel()->selectedRows();
    // Only the first selected row counts.
    return rows.isEmpty() ? TListItem() : TListItem(model(), rows.first().row());
}

TListItem TListView::currentItem() const
{
    return TListItem(model(), currentIndex().isValid() ? currentIndex().row() : -1);
}

void TListView::setCurrentItem(const TListItem& entry)
{
    if (!selectionModel())
        return;
    // A null entry passes an invalid index to the selection model.
    const QModelIndex at = entry ? model()->index(entry.Index(), 0) : QModelIndex();
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QRect TListView::visualItemRect(const TListItem& entry) const
{
    if (!entry)
        return {};
    // The other columns are hidden: the caption's cell is the whole entry.
    return visualRect(model()->index(entry.Index(), 0));
}

TListItem TListView::AddEntry(const QStringList& texts)
{
    // The new row goes after the last one; a model that refuses the insert gives a null entry.
    const int row = topLevelItemCount();
    if (!model() || !model()->insertRows(row, 1))
        return {};
    // Texts beyond the model's column count are dropped, and columns without a text keep whatever
    // insertRows left in them.
    for (int c = 0; c < texts.size() && c < model()->columnCount(); ++c)
        model()->setData(model()->index(row, c), texts.at(c));
    return TListItem(model(), row);
}

void TListView::clear()
{
    if (model() && topLevelItemCount() > 0)
        model()->removeRows(0, topLevelItemCount());
}

void TListView::ScrollLine(bool down)
{
    // One line is the scroll bar's single step, whatever the view has set it to.
    verticalScrollBar()->triggerAction(down ? QAbstractSlider::SliderSingleStepAdd
                                            : QAbstractSlider::SliderSingleStepSub);
}

void TListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    // The entry under the pointer is selected before the click is reported.
    if (event->button() == Qt::LeftButton && OnClick)
        RunGuarded(OnClick);
}

void TListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    // Only a left-button double-click is reported.
    if (event->button() == Qt::LeftButton && OnDblClick)
        RunGuarded(OnDblClick);
}

void TListView::keyPressEvent(QKeyEvent* event)
{
    // OnKeyDown sees every key VirtualKeyOf knows, and OnKeyPress then sees printable text, so a
    // letter fires both. OnKeyDown cannot stop the key.
    if (OnKeyDown) {
        if (const int vk = VirtualKeyOf(event))
            RunGuarded([&] { OnKeyDown(vk); });
    }
    if (OnKeyPress && !event->text().isEmpty() && event->text().at(0).isPrint()) {
        QChar key = event->text().at(0);
        RunGuarded([&] { OnKeyPress(key); });
        // Setting the key to a null character returns before Qt's handling, so no type-ahead or
        // navigation happens.
        if (key.isNull())
            return;
    }
    QTreeView::keyPressEvent(event);
}

void TListView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    // OnResize runs after Qt's resize, so the viewport already has its new size.
    if (OnResize)
        RunGuarded(OnResize);
}

TClickLabel::TClickLabel(QWidget* parent) : QLabel(parent) {}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // The click fires only when the left button is released inside the label; releasing outside
    // after a press reports nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        RunGuarded(OnClick);
}

} // namespace platform
