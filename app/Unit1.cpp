#include "Unit1.h"

#include "Application.h"
#include "Docks.h"
#include "ItemListModel.h"

#include <QCloseEvent>
#include <QIcon>
#include <QStyledItemDelegate>
#include <QToolButton>

TMainFrm* MainFrm = nullptr;
bool RearrangeMode = false;
int OpenItemIndex = 0;

namespace {

// ListViewImages: every entry of the list shows the same small picture before its title.
class TEntryPicture : public QStyledItemDelegate {
public:
    explicit TEntryPicture(QObject* parent) : QStyledItemDelegate(parent), m_picture(QStringLiteral(":/icons/item.svg"))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = ShownField(option->text);
        if (index.column() == 0 && option->icon.isNull()) {
            option->icon = m_picture;
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->decorationSize = QSize(16, 16);
        }
    }

private:
    QIcon m_picture;
};

} // namespace

QString ShownField(const QString& field)
{
    // Only the start of a field fits on the screen; laying out all of a field of megabytes (a
    // hand-made index) takes seconds at every paint. The entry keeps the whole field.
    constexpr qsizetype kShownLength = 1024;
    return field.size() <= kShownLength ? field : field.left(kShownLength) + QChar(0x2026);
}

TMainFrm::TMainFrm(QWidget* owner) : QMainWindow(owner)
{
    // The construction below reaches the window through MainFrm, as every other unit does.
    MainFrm = this;
    setupUi(this);

    DockTop = new platform::TTBDock(this, Qt::TopToolBarArea, QStringLiteral("DockTop"));
    DockBottom = new platform::TTBDock(this, Qt::BottomToolBarArea, QStringLiteral("DockBottom"));
    DockLeft = new platform::TTBDock(this, Qt::LeftToolBarArea, QStringLiteral("DockLeft"));
    DockRight = new platform::TTBDock(this, Qt::RightToolBarArea, QStringLiteral("DockRight"));
    Menu->SetDockRow(0);
    Tools->SetDockRow(1);
    Tools->SetCurrentDock(DockTop);
    Menu->SetCurrentDock(DockTop);

    ItemList = new ItemListModel(ListView1);
    ListView1->setModel(ItemList);
    for (int c = 1; c < ItemList->columnCount(); ++c)
        ListView1->hideColumn(c);
    StatusBar->AddPanel(90, QStringLiteral(" Snippary"));
    StatusBar->AddPanel(300, QStringLiteral(" Ready."));

    ApplicationEvents1 = new platform::TApplicationEvents(this);
    ChkParamStr = new QTimer(this);
    ChkParamStr->setObjectName(QStringLiteral("ChkParamStr"));
    ChkParamStr->setInterval(500);
    ChkParamStr->setSingleShot(true);

    BuildCommands();
    ConnectHandlers();
    InitMainFrm();
}

TMainFrm::~TMainFrm()
{
    if (MainFrm == this)
        MainFrm = nullptr;
}

void TMainFrm::BuildCommands()
{
    // The menu bar is a tool bar of drop-down buttons, so it docks like Tools; it cannot be hidden.
    for (QMenu* submenu : {TBSubmenuItem1, TBSubmenuItem3, TBSubmenuItem5, TBSubmenuItem2, TBSubmenuItem4})
        if (auto* button = qobject_cast<QToolButton*>(Menu->widgetForAction(submenu->menuAction()))) {
            button->setPopupMode(QToolButton::InstantPopup);
            // A menu acts on the control that had the focus; opening it must not take that away.
            button->setFocusPolicy(Qt::NoFocus);
        }
    Menu->SetCloseButton(false);
    Menu->SetMenuBar(true);

    // The popup's own aboutToShow is its OnPopup event.
    connect(ListView1, &QWidget::customContextMenuRequested, PopupMenu1,
            [this](const QPoint& at) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at)); });
    ListView1->setItemDelegate(new TEntryPicture(ListView1));

    // The right pane takes what the window gains; the left keeps its width.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
}

void TMainFrm::ConnectHandlers()
{
    platform::ConnectClick(TBItem1, this, &TMainFrm::TBItem1Click);
    ConnectEditorHandlers();
    ConnectItemHandlers();
    ConnectCofferHandlers();
    ConnectAddHandlers();
    ConnectPrintHandlers();
    ConnectHelpHandlers();
    ConnectSettingsHandlers();
}

void TMainFrm::closeEvent(QCloseEvent* event)
{
    // A failed write at shut-down abandons the close, so nothing already saved is lost.
    if (platform::RunGuarded([this] { FormClose(); })) {
        event->accept();
        // The program ends with its main window, whatever other windows are open. Not quit(): it
        // asks every window to close first and gives up when one refuses, as a floating menu bar
        // does.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    } else
        event->ignore();
}
