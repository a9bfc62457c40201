#include "MainSettings.h"

#include "Application.h"
#include "Files.h"

namespace mainsettings {

QString SettingsFileName()
{
    return platform::changeFileExt(platform::TApplication::instance()->ExeName(), QStringLiteral(".ini"));
}

// Any code other than 0, 1 or 2 reads as East. A stored 7, for instance, reads as East and is
// written back as 3.
QTabWidget::TabPosition TabPositionFromCode(int code)
{
    switch (code) {
    case 0: return QTabWidget::North;
    case 1: return QTabWidget::South;
    case 2: return QTabWidget::West;
    default: return QTabWidget::East;
    }
}

int TabPositionCode(QTabWidget::TabPosition position)
{
    switch (position) {
    case QTabWidget::North: return 0;
    case QTabWidget::South: return 1;
    case QTabWidget::West: return 2;
    default: return 3;
    }
}

Qt::ToolBarArea DockAreaFromCode(int code)
{
    switch (code) {
    case DockCodeLeft: return Qt::LeftToolBarArea;
    case DockCodeBottom: return Qt::BottomToolBarArea;
    case DockCodeRight: return Qt::RightToolBarArea;
    // Codes outside 1 to 3, including 0, read as the top area.
    default: return Qt::TopToolBarArea;
    }
}

int DockCodeOfArea(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::LeftToolBarArea: return DockCodeLeft;
    case Qt::BottomToolBarArea: return DockCodeBottom;
    case Qt::RightToolBarArea: return DockCodeRight;
    default: return DockCodeTop;
    }
}

} // namespace mainsettings
