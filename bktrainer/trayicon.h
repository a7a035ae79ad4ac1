// The notification-area icon of the background trainer.
#pragma once

#include <QString>

class QWidget;
class QSystemTrayIcon;

// Adds the icon with `tip` (cut to 63 characters); a click or a double click
// on it shows `window`. False when the desktop has no notification area or
// the icon picture is missing.
bool AddStatusBarIcon(QWidget* window, const QString& tip);
// Removes the icon when it was added.
void RemoveStatusBarIcon(QWidget* window);
// The icon while it is shown (tests), nullptr otherwise.
QSystemTrayIcon* StatusBarIcon();
