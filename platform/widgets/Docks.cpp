#include "Docks.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace platform {

namespace {

// The caption's close button: a cross in the caption's text colour, which the styles' own title-bar
// glyphs lack on a highlighted strip.
QIcon CloseGlyph(const QColor& color, int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    const qreal from = side * 0.25;
    const qreal to = side * 0.75;
    painter.drawLine(QPointF(from, from), QPointF(to, to));
    painter.drawLine(QPointF(from, to), QPointF(to, from));
    return QIcon(pixmap);
}

bool IsHorizontal(Qt::ToolBarArea area)
{
    return area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
}

} // namespace

// The keyboard's way into a menu bar, watching the keys of the whole application: the focus may
// be anywhere in the bar's window, and an open menu has the keys to itself.
class TTBToolbar::MenuKeys : public QObject {
public:
    explicit MenuKeys(TTBToolbar* bar) : QObject(bar), m_bar(bar) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (auto* menu = qobject_cast<QMenu*>(watched); menu && Buttons().contains(menu))
                return MenuKey(menu, key);
            const bool alone = key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == 0;
            if (alone && !key->isAutoRepeat())
                m_altAlone = InBarWindow();
            else if (!(key->key() == Qt::Key_Alt && key->isAutoRepeat()))
                m_altAlone = false;
            if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier && InBarWindow()) {
                Open(0);
                return true;
            }
            break;
        }
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Alt && !key->isAutoRepeat() && m_altAlone) {
                m_altAlone = false;
                if (InBarWindow()) {
                    Open(0);
                    return true;
                }
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::ApplicationDeactivate:
        case QEvent::WindowDeactivate: m_altAlone = false; break;
        case QEvent::Show:
            // A menu opened from the keyboard starts on its first command, as a desktop's does.
            if (watched == m_opening) {
                m_opening = nullptr;
                const auto actions = static_cast<QMenu*>(watched)->actions();
                for (QAction* action : actions)
                    if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
                        static_cast<QMenu*>(watched)->setActiveAction(action);
                        break;
                    }
            }
            break;
        default: break;
        }
        return false;
    }

private:
    // The bar's menus in the order of their buttons, each with its button.
    QList<QPair<QMenu*, QToolButton*>> Menus() const
    {
        QList<QPair<QMenu*, QToolButton*>> menus;
        for (QAction* action : m_bar->actions())
            if (QMenu* menu = action->menu(); menu && action->isVisible() && action->isEnabled())
                if (auto* button = qobject_cast<QToolButton*>(m_bar->widgetForAction(action)))
                    menus.append({menu, button});
        return menus;
    }
    QList<QMenu*> Buttons() const
    {
        QList<QMenu*> menus;
        for (const auto& entry : Menus())
            menus.append(entry.first);
        return menus;
    }

    // The bar's window (docked or floating) is the active one, and no menu or dialog has the keys.
    bool InBarWindow() const
    {
        const QWidget* active = QApplication::activeWindow();
        return active && m_bar->isVisible() && (active == m_bar->window() || active == m_bar->parentWidget())
               && !QApplication::activePopupWidget() && !QApplication::activeModalWidget();
    }

    void Open(int index)
    {
        const auto menus = Menus();
        if (index < 0 || index >= menus.size())
            return;
        m_opening = menus[index].first;
        // The button runs its menu in a loop of its own: not from inside this handler.
        QMetaObject::invokeMethod(menus[index].second, &QToolButton::showMenu, Qt::QueuedConnection);
    }

    bool MenuKey(QMenu* menu, QKeyEvent* key)
    {
        if (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right)
            return false;
        // A command with a submenu of its own opens that to the right.
        if (key->key() == Qt::Key_Right && menu->activeAction() && menu->activeAction()->menu())
            return false;
        const QList<QMenu*> menus = Buttons();
        const int step = key->key() == Qt::Key_Right ? 1 : -1;
        const int next = int((menus.indexOf(menu) + step + menus.size()) % menus.size());
        menu->hide();
        Open(next);
        return true;
    }

    TTBToolbar* m_bar;
    bool m_altAlone = false;
    QMenu* m_opening = nullptr;
};

TTBDock::TTBDock(QMainWindow* window, Qt::ToolBarArea area, const QString& name)
    : QObject(window), m_window(window), m_area(area)
{
    setObjectName(name);
}

TTBToolbar::TTBToolbar(QWidget* parent) : QToolBar(parent)
{
    if (parent)
        parent->installEventFilter(this);
    BuildCaption();
    connect(this, &QToolBar::topLevelChanged, this, [this] { UpdateCaption(); });
}

void TTBToolbar::BuildCaption()
{
    // Qt's floating bar is a frameless window: the caption a floating tool bar carries is ours.
    m_caption = new QWidget(this);
    m_caption->setObjectName(QStringLiteral("FloatingCaption"));
    m_caption->setAutoFillBackground(true);
    m_caption->setBackgroundRole(QPalette::Highlight);
    m_caption->setForegroundRole(QPalette::HighlightedText);
    m_caption->installEventFilter(this);
    auto* layout = new QHBoxLayout(m_caption);
    layout->setContentsMargins(4, 1, 1, 1);
    layout->setSpacing(2);

    m_title = new QLabel(windowTitle(), m_caption);
    m_title->setObjectName(QStringLiteral("FloatingTitle"));
    m_title->setForegroundRole(QPalette::HighlightedText);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = m_title->font();
    font.setBold(true);
    m_title->setFont(font);
    layout->addWidget(m_title, 1);

    m_close = new QToolButton(m_caption);
    m_close->setObjectName(QStringLiteral("FloatingClose"));
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::NoFocus);
    const int side = m_title->sizeHint().height();
    m_close->setIcon(CloseGlyph(m_caption->palette().color(QPalette::HighlightedText), side - 2));
    m_close->setIconSize(QSize(side - 2, side - 2));
    m_close->setFixedSize(side, side);
    layout->addWidget(m_close);
    connect(m_close, &QToolButton::clicked, this, &QWidget::hide);

    m_caption->hide();
}

void TTBToolbar::UpdateCaption()
{
    const bool floating = isWindow();
    m_close->setVisible(m_closeButton);
    if (floating == m_caption->isVisibleTo(this)) {
        PlaceCaption();
        return;
    }
    m_caption->setVisible(floating);
    setContentsMargins(0, floating ? m_caption->sizeHint().height() : 0, 0, 0);
    if (layout())
        layout()->activate();
    if (floating)
        adjustSize();
    PlaceCaption();
}

void TTBToolbar::PlaceCaption()
{
    if (m_caption->isVisibleTo(this)) {
        m_caption->setGeometry(0, 0, width(), contentsMargins().top());
        m_caption->raise();
        KeepButtonsBelowCaption();
    }
}

void TTBToolbar::KeepButtonsBelowCaption()
{
    // The layout sizes the buttons for the room below the caption, but places them from the top.
    const int top = contentsMargins().top();
    for (int i = 0; layout() && i < layout()->count(); ++i)
        if (QWidget* item = layout()->itemAt(i)->widget(); item && item->y() < top)
            item->move(item->x(), item->y() + top);
}

void TTBToolbar::resizeEvent(QResizeEvent* event)
{
    QToolBar::resizeEvent(event);
    PlaceCaption();
}

void TTBToolbar::closeEvent(QCloseEvent* event)
{
    // A window manager offers to close any window; a bar that cannot be hidden stays.
    if (!m_closeButton) {
        event->ignore();
        return;
    }
    QToolBar::closeEvent(event);
}

QMainWindow* TTBToolbar::Window() const
{
    return qobject_cast<QMainWindow*>(parentWidget());
}

TTBDock* TTBToolbar::CurrentDock() const
{
    QMainWindow* window = Window();
    if (!window || isFloating())
        return nullptr;
    const Qt::ToolBarArea area = window->toolBarArea(this);
    for (auto* dock : window->findChildren<TTBDock*>(Qt::FindDirectChildrenOnly))
        if (dock->Area() == area)
            return dock;
    return nullptr;
}

std::optional<TTBToolbar::Place> TTBToolbar::LaidOutPlace(bool hiding) const
{
    QMainWindow* window = Window();
    if (!window || isFloating() || (!hiding && !isVisible()))
        return std::nullopt;
    // A bar placed a moment ago is read where the pending layout will put it.
    if (QLayout* layout = window->layout(); layout && !hiding)
        layout->activate();
    const Qt::ToolBarArea area = window->toolBarArea(this);
    if (area == Qt::NoToolBarArea)
        return std::nullopt;
    const bool horizontal = IsHorizontal(area);

    // Each line of the dock sits at its own distance from the window's edge.
    std::vector<int> lines;
    for (QToolBar* bar : window->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
        if (bar->isWindow() || (bar != this && !bar->isVisible()) || window->toolBarArea(bar) != area)
            continue;
        lines.push_back(horizontal ? bar->y() : bar->x());
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    const int line = horizontal ? y() : x();
    const int shown = int(std::lower_bound(lines.begin(), lines.end(), line) - lines.begin());
    // A hidden bar keeps its row (the layout keeps its line for it): the rows of the bars shown
    // go around it.
    std::vector<int> hiddenRows;
    for (auto* bar : window->findChildren<TTBToolbar*>(Qt::FindDirectChildrenOnly))
        if (bar != this && bar->isHidden() && !bar->isWindow() && window->toolBarArea(bar) == area)
            hiddenRows.push_back(bar->m_row);
    int row = 0;
    for (int left = shown;; ++row)
        if (std::find(hiddenRows.begin(), hiddenRows.end(), row) == hiddenRows.end() && left-- == 0)
            break;

    // Side docks run between the top and bottom docks, where the client area starts.
    int start = 0;
    if (!horizontal)
        start = window->centralWidget() ? window->centralWidget()->y() : 0;
    const int pos = horizontal ? x() : y() - start;
    return Place{row, pos};
}

void TTBToolbar::TakeBaseline()
{
    m_baseline = LaidOutPlace();
}

std::optional<TTBToolbar::Place> TTBToolbar::MovedPlace() const
{
    const auto place = LaidOutPlace();
    if (!place || !m_baseline || *place == *m_baseline)
        return std::nullopt;
    return place;
}

void TTBToolbar::RememberPlace(bool hiding)
{
    const auto place = LaidOutPlace(hiding);
    if (place && m_baseline && !(*place == *m_baseline)) {
        m_row = place->row;
        m_pos = place->pos;
        m_baseline = place;
    }
}

bool TTBToolbar::event(QEvent* event)
{
    // The window's first show lays the bars out where they were placed.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    else if (event->type() == QEvent::ParentChange && parentWidget())
        parentWidget()->installEventFilter(this);
    else if (event->type() == QEvent::WindowTitleChange && m_title)
        m_title->setText(windowTitle());
    const bool handled = QToolBar::event(event);
    // The layout has just placed the buttons again.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        PlaceCaption();
    // A drop (or a bar shown again) may have put the bar beside another one; once the layout
    // has settled, each gets its row back.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Show) && !m_placing && !isWindow()
        && !m_sharePending) {
        m_sharePending = true;
        QMetaObject::invokeMethod(
            this, [this] { KeepOwnRow(); }, Qt::QueuedConnection);
    }
    return handled;
}

void TTBToolbar::KeepOwnRow()
{
    m_sharePending = false;
    QMainWindow* window = Window();
    // Mid-drag the layout shows where the bar would go; the drop itself moves it once more.
    if (!window || isWindow() || !isVisible() || m_placing || QApplication::mouseButtons() != Qt::NoButton)
        return;
    const Qt::ToolBarArea area = window->toolBarArea(this);
    if (area == Qt::NoToolBarArea)
        return;
    const bool horizontal = IsHorizontal(area);
    std::vector<QToolBar*> line;
    for (QToolBar* bar : window->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (!bar->isWindow() && bar->isVisible() && window->toolBarArea(bar) == area
            && (horizontal ? bar->y() == y() : bar->x() == x()))
            line.push_back(bar);
    if (line.size() < 2)
        return;
    // The first along the line keeps the row; each after it gets the next row of its own.
    std::sort(line.begin(), line.end(), [horizontal](const QToolBar* a, const QToolBar* b) {
        return horizontal ? a->x() < b->x() : a->y() < b->y();
    });
    for (size_t i = 1; i < line.size(); ++i)
        window->insertToolBarBreak(line[i]);
}

bool TTBToolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_caption && isWindow()) {
        // Dragging the caption moves the floating bar.
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                m_dragFrom = mouse->globalPosition().toPoint() - pos();
            return true;
        }
        case QEvent::MouseMove:
            if (m_dragFrom)
                move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - *m_dragFrom);
            return true;
        case QEvent::MouseButtonRelease: m_dragFrom.reset(); return true;
        default: break;
        }
    }
    if (event->type() == QEvent::Show && watched == parentWidget() && !m_baseline && isVisible())
        TakeBaseline();
    return QToolBar::eventFilter(watched, event);
}

void TTBToolbar::hideEvent(QHideEvent* event)
{
    // Still laid out where it was: keep that place before the layout closes the gap.
    if (!m_placing)
        RememberPlace(true);
    QToolBar::hideEvent(event);
}

void TTBToolbar::SetCurrentDock(TTBDock* dock)
{
    if (!dock)
        return;
    QMainWindow* window = dock->Window();

    // Every bar now in the dock keeps the place it really has; this bar takes the one it was given.
    struct Entry {
        TTBToolbar* bar;
        int row;
        int pos;
        bool hidden;
    };
    std::vector<Entry> entries;
    for (auto* bar : window->findChildren<TTBToolbar*>(Qt::FindDirectChildrenOnly)) {
        const bool inDock = !bar->isFloating() && window->toolBarArea(bar) == dock->Area();
        if (bar != this && !inDock)
            continue;
        if (bar == this)
            entries.push_back({bar, m_row, m_pos, bar->isHidden()});
        else
            entries.push_back({bar, bar->DockRow(), bar->DockPos(), bar->isHidden()});
    }
    std::stable_sort(entries.begin(), entries.end(), [this](const Entry& a, const Entry& b) {
        // A bar without a position of its own goes before those that were moved along the row;
        // of two with the same place, the one being placed.
        if (a.row != b.row)
            return a.row < b.row;
        if (std::max(a.pos, 0) != std::max(b.pos, 0))
            return std::max(a.pos, 0) < std::max(b.pos, 0);
        return a.bar == this && b.bar != this;
    });

    for (Entry& e : entries) {
        e.bar->m_placing = true;
        window->removeToolBar(e.bar);
        if (e.bar->isWindow())
            e.bar->setWindowFlags(Qt::Widget);
    }
    // Each bar has a row of its own, also where the stored rows say otherwise: a bar that shares
    // a row goes to the next one. The window fills bottom and right docks from the edge inwards;
    // rows count from the top or left.
    for (size_t r = 1; r < entries.size(); ++r)
        entries[r].row = std::max(entries[r].row, entries[r - 1].row + 1);
    if (dock->Area() == Qt::BottomToolBarArea || dock->Area() == Qt::RightToolBarArea)
        std::reverse(entries.begin(), entries.end());
    for (size_t r = 0; r < entries.size(); ++r) {
        if (r > 0)
            window->addToolBarBreak(dock->Area());
        window->addToolBar(dock->Area(), entries[r].bar);
    }
    for (const Entry& e : entries) {
        e.bar->UpdateCaption();
        e.bar->setVisible(!e.hidden);
        e.bar->m_row = e.row;
        e.bar->m_pos = e.pos;
        e.bar->m_placing = false;
        e.bar->m_baseline.reset();
    }
    if (window->isVisible())
        for (const Entry& e : entries)
            if (e.bar->isVisible())
                e.bar->TakeBaseline();
}

int TTBToolbar::DockRow() const
{
    const auto moved = MovedPlace();
    return moved ? moved->row : m_row;
}

void TTBToolbar::SetDockRow(int row)
{
    m_row = row;
}

int TTBToolbar::DockPos() const
{
    const auto moved = MovedPlace();
    return moved ? moved->pos : m_pos;
}

void TTBToolbar::SetDockPos(int pos)
{
    m_pos = pos;
}

void TTBToolbar::SetFloating(bool floating)
{
    if (floating == isFloating() || !Window())
        return;
    if (!floating) {
        // Back into the dock the window offers first, as a freshly started window would.
        for (auto* dock : Window()->findChildren<TTBDock*>(Qt::FindDirectChildrenOnly))
            if (dock->Area() == Qt::TopToolBarArea)
                return SetCurrentDock(dock);
        return;
    }
    RememberPlace();
    m_baseline.reset();
    const bool wasHidden = isHidden();
    // Off a side dock the bar lies flat, under its caption, as dragging it off does.
    setOrientation(Qt::Horizontal);
    const QRect at(mapToGlobal(QPoint(0, 0)), sizeHint());
    m_placing = true;
    hide();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setGeometry(at);
    m_placing = false;
    if (!wasHidden)
        show();
    emit topLevelChanged(true);
}

void TTBToolbar::SetMenuBar(bool on)
{
    if (on == MenuBar())
        return;
    delete m_menuKeys;
    m_menuKeys = on ? new MenuKeys(this) : nullptr;
}

void TTBToolbar::SetCloseButton(bool on)
{
    m_closeButton = on;
    toggleViewAction()->setVisible(on);
    UpdateCaption();
}

} // namespace platform
