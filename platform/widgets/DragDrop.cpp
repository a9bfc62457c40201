#include "DragDrop.h"

#include "Application.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace platform {

namespace {

struct DragEvents {
    DragOverEvent over;
    DragDropEvent drop;
};

// Keeps the registered controls and, while a drag is under way, watches every mouse and key
// event of the application: the drag owns the pointer until it ends.
class DragController : public QObject {
public:
    explicit DragController(QObject* parent) : QObject(parent) {}

    QHash<QWidget*, DragEvents> controls;
    QPointer<QWidget> source;
    bool dragging = false;
    bool cursorSet = false;
    QMetaObject::Connection sourceGone;

    void Begin(QWidget* control);
    void End();
    struct Hit {
        QWidget* control = nullptr;
        QPoint client;
    };
    bool Over(const QPoint& globalPos, Hit* target = nullptr);
    void Done(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Hit TargetAt(const QPoint& globalPos) const;
    void ShowAccept(bool accept);
};

DragController* controller()
{
    static QPointer<DragController> instance;
    if (!instance)
        instance = new DragController(QCoreApplication::instance());
    return instance;
}

void DragController::Begin(QWidget* control)
{
    if (dragging)
        End();
    source = control;
    dragging = true;
    sourceGone = connect(control, &QObject::destroyed, this, &DragController::End);
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(QCursor(Qt::ForbiddenCursor));
    cursorSet = true;
}

void DragController::End()
{
    if (!dragging)
        return;
    dragging = false;
    disconnect(sourceGone);
    source = nullptr;
    qApp->removeEventFilter(this);
    if (cursorSet && QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    cursorSet = false;
}

void DragController::ShowAccept(bool accept)
{
    if (cursorSet && QApplication::overrideCursor())
        QApplication::changeOverrideCursor(QCursor(accept ? Qt::DragMoveCursor : Qt::ForbiddenCursor));
}

DragController::Hit DragController::TargetAt(const QPoint& globalPos) const
{
    // The drag stays in the source's window as a rule; another window is found through the screen.
    QWidget* under = nullptr;
    if (source) {
        QWidget* window = source->window();
        const QPoint local = window->mapFromGlobal(globalPos);
        if (window->isVisible() && window->rect().contains(local)) {
            under = window->childAt(local);
            if (!under)
                under = window;
        }
    }
    if (!under)
        under = QApplication::widgetAt(globalPos);
    // The walk stops at the window: a dialog's area is not its owner's.
    for (QWidget* w = under; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (!controls.contains(w) || !w->isEnabled())
            continue;
        QWidget* client = w;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            client = area->viewport();
        return {w, client->mapFromGlobal(globalPos)};
    }
    return {};
}

bool DragController::Over(const QPoint& globalPos, Hit* target)
{
    if (!dragging)
        return false;
    if (!source) {
        End();
        return false;
    }
    const Hit hit = TargetAt(globalPos);
    bool accept = false;
    if (hit.control) {
        const DragOverEvent over = controls.value(hit.control).over;
        if (over) {
            accept = true;
            QObject* from = source;
            RunGuarded([&] { over(from, hit.client.x(), hit.client.y(), accept); });
        }
    }
    ShowAccept(accept);
    if (target)
        *target = hit;
    return accept;
}

void DragController::Done(const QPoint& globalPos)
{
    if (!dragging)
        return;
    QPointer<QWidget> from = source;
    Hit hit;
    const bool accept = Over(globalPos, &hit);
    // The drag is over before the drop runs, so a message box it shows takes the pointer as usual.
    End();
    if (!accept || !hit.control || !from)
        return;
    DragDropEvent drop = controls.value(hit.control).drop;
    if (drop)
        RunGuarded([&] { drop(from.data(), hit.client.x(), hit.client.y()); });
}

bool DragController::eventFilter(QObject* watched, QEvent* event)
{
    if (!dragging)
        return false;
    switch (event->type()) {
    case QEvent::ApplicationDeactivate:
        // The pointer went to another program: the drag is lost, as a lost mouse capture ends it.
        End();
        return false;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            End();
            return true;
        }
        return false;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::ContextMenu: break;
    default: return false;
    }
    // Mouse events reach the window first and then the widget; the widget's copy is the one taken.
    if (!watched->isWidgetType())
        return false;
    if (event->type() == QEvent::ContextMenu)
        return true;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint globalPos = mouse->globalPosition().toPoint();
    if (event->type() == QEvent::MouseMove)
        Over(globalPos);
    else if (event->type() == QEvent::MouseButtonRelease)
        Done(globalPos);
    return true;
}

} // namespace

void SetDragEvents(QWidget* control, DragOverEvent onDragOver, DragDropEvent onDragDrop)
{
    DragController* c = controller();
    if (!c->controls.contains(control))
        QObject::connect(control, &QObject::destroyed, c, [c, control] { c->controls.remove(control); });
    c->controls.insert(control, {std::move(onDragOver), std::move(onDragDrop)});
}

void BeginDrag(QWidget* source)
{
    if (source)
        controller()->Begin(source);
}

void CancelDrag()
{
    controller()->End();
}

bool Dragging()
{
    return controller()->dragging;
}

QWidget* DragSource()
{
    return controller()->dragging ? controller()->source.data() : nullptr;
}

bool DragTo(const QPoint& globalPos)
{
    return controller()->Over(globalPos);
}

void DragDone(const QPoint& globalPos)
{
    controller()->Done(globalPos);
}

} // namespace platform
