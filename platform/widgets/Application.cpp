#include "Application.h"

#include "Dialogs.h"
#include "Exceptions.h"

#include <QAbstractEventDispatcher>
#include <QEnterEvent>
#include <QThread>
#include <QWidget>

namespace platform {

namespace {
QByteArrayList g_givenArgs;

// QApplication removes the options it knows from argv; the program reads its arguments as given.
int& keepGivenArgs(int& argc, char** argv)
{
    g_givenArgs.clear();
    for (int i = 0; i < argc; ++i)
        g_givenArgs << QByteArray(argv[i]);
    return argc;
}

// Qt can miss the Leave of a widget that was under the mouse when a menu or a modal window
// closed, and the widget then looks hovered until the mouse passes over it again. The mouse
// entering anything else in that window ends it.
void EndStaleHover(const QWidget* entered, const QPoint& global)
{
    QWidget* window = entered->window();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->testAttribute(Qt::WA_UnderMouse) || w->window() != window
            || w->rect().contains(w->mapFromGlobal(global)))
            continue;
        w->setAttribute(Qt::WA_UnderMouse, false);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w, &leave);
    }
}
} // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(keepGivenArgs(argc, argv), argv), m_params(g_givenArgs)
{
    SetExceptionSink([this](const std::exception& e) { ShowException(e); });
}

TApplication::~TApplication()
{
    SetExceptionSink({});
}

TApplication* TApplication::instance()
{
    return qobject_cast<TApplication*>(QCoreApplication::instance());
}

void TApplication::SetTitle(const QString& title)
{
    // Kept to ourselves: as Qt's display name it would be appended to every window caption.
    m_title = title;
}

QString TApplication::ExeName() const
{
    return m_exeName.isEmpty() ? applicationFilePath() : m_exeName;
}

QByteArray TApplication::ParamStr(int index) const
{
    return index >= 0 && index < m_params.size() ? m_params.at(index) : QByteArray();
}

void TApplication::SetParams(const QByteArrayList& fromOne)
{
    const QByteArray zero = ParamStr(0);
    m_params = QByteArrayList{zero} + fromOne;
}

int TApplication::Run()
{
    m_running = true;
    const int code = exec();
    m_running = false;
    return code;
}

void TApplication::Terminate()
{
    m_terminated = true;
    // Outside the loop (in-process tests) there is nothing to end, and Qt would refuse every
    // later local loop.
    if (m_running)
        QCoreApplication::exit(0);
}

void TApplication::ShowException(const std::exception& e)
{
    const auto* own = dynamic_cast<const Exception*>(&e);
    const QString text = own ? own->message() : QString::fromLocal8Bit(e.what());
    MessageDlg(activeWindow(), text, m_title, MsgIcon::Error, mbOK);
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    m_events.fetch_add(1, std::memory_order_relaxed);
    if (event->type() == QEvent::Enter && receiver->isWidgetType())
        if (const auto* enter = dynamic_cast<const QEnterEvent*>(event))
            EndStaleHover(static_cast<QWidget*>(receiver), enter->globalPosition().toPoint());
    // The last resort for a handler that is not guarded: show it and carry on, as the message
    // loop's standard handler does.
    bool handled = false;
    RunGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void SetScreenCursor(Qt::CursorShape shape)
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (shape != Qt::ArrowCursor)
        QApplication::setOverrideCursor(QCursor(shape));
}

Qt::CursorShape ScreenCursor()
{
    const QCursor* c = QApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

TApplicationEvents::TApplicationEvents(QObject* owner) : QObject(owner)
{
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TApplicationEvents::aboutToBlock);
}

void TApplicationEvents::aboutToBlock()
{
    auto* app = TApplication::instance();
    const quint64 count = app ? app->EventCount() : 0;
    if (m_inIdle || count == m_seen || !OnIdle)
        return;
    m_inIdle = true;
    RunGuarded(OnIdle);
    m_inIdle = false;
    // Events the handler itself caused count as handled: the next idle runs after them only
    // if they changed the count again, which settles once the rules change nothing.
    m_seen = app ? app->EventCount() : 0;
}

} // namespace platform
