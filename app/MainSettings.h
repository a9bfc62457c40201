#pragma once
// Section [Settings] of the main program's settings file: the keys, their defaults and the codes
// by which tab positions and docks are stored.
#include <QString>
#include <QTabWidget>

namespace mainsettings {

inline const QString kSection = QStringLiteral("Settings");

// The settings file: the running program's path with its extension replaced by ".ini".
QString SettingsFileName();

// Tab map on reading: 0 top, 1 bottom, 2 left, any other value right.
QTabWidget::TabPosition TabPositionFromCode(int code);
int TabPositionCode(QTabWidget::TabPosition position);

// Dock codes: 0 top, 1 left, 2 bottom, 3 right; any other value reads as top.
enum DockCode { DockCodeTop = 0, DockCodeLeft = 1, DockCodeBottom = 2, DockCodeRight = 3 };
Qt::ToolBarArea DockAreaFromCode(int code);
// A bar in no dock (floating) is stored as 0.
int DockCodeOfArea(Qt::ToolBarArea area);

} // namespace mainsettings
