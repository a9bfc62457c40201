#pragma once
// Drag and drop of controls inside the program, as the forms are written against it: a control
// starts a drag at once (no movement threshold); the drag follows the pointer until a mouse button
// is next released, which drops it on the control under the pointer, or until Escape cancels it.
// The control under the pointer is asked on every move whether it accepts the drag; the cursor
// shows its answer. A drop reaches a control only if it accepted at the drop point.
//
// Positions are in the target's client coordinates (a list's viewport, a form's own area).
// The control under the pointer is the nearest enabled widget with drag events, walking up from
// the widget under the pointer; one without them refuses.
#include <QPoint>
#include <QPointer>
#include <functional>

class QObject;
class QWidget;

namespace platform {

using DragOverEvent = std::function<void(QObject* source, int x, int y, bool& accept)>;
using DragDropEvent = std::function<void(QObject* source, int x, int y)>;

// Gives a control its drag events; unset events refuse. The registration ends with the control.
void SetDragEvents(QWidget* control, DragOverEvent onDragOver, DragDropEvent onDragDrop);

// Starts dragging a control at once. A drag already under way is cancelled first.
void BeginDrag(QWidget* source);
// Ends a drag without a drop.
void CancelDrag();
bool Dragging();
// The control being dragged, or nullptr.
QWidget* DragSource();

// Moves the drag to a global position as the pointer would (what the event filter does on a move);
// returns whether the control there accepts.
bool DragTo(const QPoint& globalPos);
// Ends the drag at a global position as a button release would: a drop when the target accepts.
void DragDone(const QPoint& globalPos);

} // namespace platform
