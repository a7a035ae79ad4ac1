// Qt Test helpers shared by the widget tests.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace testutil {

// Shows a top-level window and waits until it is exposed and active, so
// focus and key tests behave as on a desktop. False when it never became so.
inline bool ShowActive(QWidget* window) {
  window->show();
  if (!QTest::qWaitForWindowExposed(window)) return false;
  window->activateWindow();
  QApplication::setActiveWindow(window);
  return QTest::qWaitForWindowActive(window);
}

}  // namespace testutil
