#pragma once
// What the fixed-frame dialogs share about where they stand and which keys close them.
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

// The window centred on the screen's work area; no screen leaves it where it is.
inline void CentreOnDesktop(QWidget* window, const QScreen* screen)
{
    if (screen)
        window->move(screen->availableGeometry().center() - window->rect().center());
}

// True, with the event taken, for Esc: a dialog without a cancel must not be left that way.
inline bool SwallowEscape(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    event->accept();
    return true;
}
