#include "Unit1.h"

#include "platform/Application.h"
#include "platform/Docks.h"

#include <QCloseEvent>

TMainFrm* MainFrm = nullptr;
bool RearrangeMode = false;
int OpenItemIndex = 0;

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

    for (int c = 1; c < ListView1->columnCount(); ++c)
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

void TMainFrm::BuildCommands() {}

void TMainFrm::ConnectHandlers()
{
    ConnectEditorHandlers();
    ConnectItemHandlers();
    ConnectCofferHandlers();
    ConnectAddHandlers();
}

void TMainFrm::closeEvent(QCloseEvent* event)
{
    // A failed write at shut-down abandons the close, so nothing already saved is lost.
    bool closed = false;
    try {
        FormClose();
        closed = true;
    } catch (const std::exception& e) {
        if (auto* app = platform::TApplication::instance())
            app->ShowException(e);
    }
    if (closed) {
        event->accept();
        // The program ends with its main window, whatever other windows are open.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    } else
        event->ignore();
}
