/*
 * Keeps one notification-area icon for the whole program in two globals; adding creates and shows
 * it, removing hides and deletes it.
 */
#include "trayicon.h"

#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {

QSystemTrayIcon* g_icon = nullptr;
bool g_added = false;

}  // namespace

bool AddStatusBarIcon(QWidget* window, const QString& tip) {
  QIcon picture(QStringLiteral(":/bktrainer/statusbaricon.svg"));
  // Leaves before anything is created, so the caller can simply try again later.
  if (picture.isNull() || !QSystemTrayIcon::isSystemTrayAvailable()) return false;
  if (g_icon == nullptr) g_icon = new QSystemTrayIcon(picture);
  g_icon->setToolTip(tip.left(63));
  // Becomes null when the window is destroyed, so a later click does nothing.
  QPointer<QWidget> target(window);
  QObject::connect(g_icon, &QSystemTrayIcon::activated, g_icon, [target](QSystemTrayIcon::ActivationReason r) {
    if (target && (r == QSystemTrayIcon::DoubleClick || r == QSystemTrayIcon::Trigger)) {
      target->show();
      target->raise();
      target->activateWindow();
    }
  });
  g_icon->show();
  g_added = true;
  return true;
}

void RemoveStatusBarIcon(QWidget*) {
  if (g_added && g_icon) g_icon->hide();
  g_added = false;
  delete g_icon;
  g_icon = nullptr;
}

QSystemTrayIcon* StatusBarIcon() { return g_added ? g_icon : nullptr; }
