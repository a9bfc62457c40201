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
    QObject::connect(action, &QAction::triggered, context,
                     [action, handler = Guarded(std::move(handler))](bool checked) {
                         if (action->isCheckable()) {
                             const QSignalBlocker quiet(action);
                             action->setChecked(!checked);
                         }
                         handler();
                     });
}

int VirtualKeyOf(const QKeyEvent* event)
{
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
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;
    return 0;
}

TListView::TListView(QWidget* parent) : QTreeWidget(parent)
{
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

QTreeWidgetItem* TListView::EntryAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= viewport()->width() || y >= viewport()->height())
        return nullptr;
    // Whole rows are entries: a point right of the last column still names its row.
    return itemAt(columnViewportPosition(0), y);
}

void TListView::ScrollLine(bool down)
{
    verticalScrollBar()->triggerAction(down ? QAbstractSlider::SliderSingleStepAdd
                                            : QAbstractSlider::SliderSingleStepSub);
}

void TListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    // The entry under the pointer is selected before the click is reported.
    if (event->button() == Qt::LeftButton && OnClick)
        RunGuarded(OnClick);
}

void TListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && OnDblClick)
        RunGuarded(OnDblClick);
}

void TListView::keyPressEvent(QKeyEvent* event)
{
    if (OnKeyDown) {
        if (const int vk = VirtualKeyOf(event))
            RunGuarded([&] { OnKeyDown(vk); });
    }
    if (OnKeyPress && !event->text().isEmpty() && event->text().at(0).isPrint())
        RunGuarded([&] { OnKeyPress(event->text().at(0)); });
    QTreeWidget::keyPressEvent(event);
}

void TListView::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    if (OnResize)
        RunGuarded(OnResize);
}

TClickLabel::TClickLabel(QWidget* parent) : QLabel(parent) {}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        RunGuarded(OnClick);
}

} // namespace platform
