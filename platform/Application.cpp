#include "Application.h"

#include "Dialogs.h"
#include "Exceptions.h"

#include <QAbstractEventDispatcher>
#include <QThread>

namespace platform {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TApplication::~TApplication() = default;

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

void TApplication::ShowException(const std::exception& e)
{
    const auto* own = dynamic_cast<const Exception*>(&e);
    const QString text = own ? own->message() : QString::fromLocal8Bit(e.what());
    MessageDlg(activeWindow(), text, m_title, MsgIcon::Error, mbOK);
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    ++m_events;
    // An exception must never unwind through Qt: show it and carry on, as the message loop's
    // standard handler does.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowException(std::runtime_error("Unknown error"));
    }
    return false;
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
    try {
        OnIdle();
    } catch (const std::exception& e) {
        if (app)
            app->ShowException(e);
    }
    m_inIdle = false;
    // Events the handler itself caused count as handled: the next idle runs after them only
    // if they changed the count again, which settles once the rules change nothing.
    m_seen = app ? app->EventCount() : 0;
}

} // namespace platform
