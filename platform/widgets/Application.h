#pragma once
// The application object: the title, the program's own path, the standard exception box for
// exceptions that escape an event handler, the application-wide cursor and the idle event.
#include "Guard.h"

#include <QApplication>
#include <QByteArrayList>
#include <QPointer>
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    static TApplication* instance();

    QString Title() const { return m_title; }
    void SetTitle(const QString& title);

    // Full path of the running program (argument 0); tests point it into a temp folder.
    QString ExeName() const;
    void SetExeName(const QString& path) { m_exeName = path; }

    // Command-line argument i exactly as the process got it, before Qt took out its own options;
    // empty when there is none. Tests set the arguments from 1 on.
    QByteArray ParamStr(int index) const;
    void SetParams(const QByteArrayList& fromOne);

    // The message loop, until the main window closes or Terminate.
    int Run();
    // Ends the message loops at once without closing any window, so no close handler runs.
    void Terminate();
    bool Terminated() const { return m_terminated; }
    // Tests run many programs in one process; each starts unterminated.
    void ResetTerminated() { m_terminated = false; }

    // Shows an exception's message in the standard exception box (caption: the title).
    void ShowException(const std::exception& e);

    bool notify(QObject* receiver, QEvent* event) override;

    // Number of events handled so far, on any thread; the idle event runs only after it changed.
    quint64 EventCount() const { return m_events.load(std::memory_order_relaxed); }

private:
    QString m_title;
    QString m_exeName;
    QByteArrayList m_params;
    // Worker threads deliver their own events (a download's socket) through notify too.
    std::atomic<quint64> m_events{0};
    bool m_running = false;
    bool m_terminated = false;
};

// Application-wide cursor: any shape but Qt::ArrowCursor overrides every window's cursor;
// Qt::ArrowCursor returns to the windows' own cursors.
void SetScreenCursor(Qt::CursorShape shape);
Qt::CursorShape ScreenCursor();

// The application's idle event: runs once each time the event queue has been emptied after at
// least one event was handled, never in a busy loop.
class TApplicationEvents : public QObject {
    Q_OBJECT
public:
    explicit TApplicationEvents(QObject* owner);
    std::function<void()> OnIdle;

private:
    void aboutToBlock();
    quint64 m_seen = ~quint64(0);
    bool m_inIdle = false;
};

} // namespace platform
