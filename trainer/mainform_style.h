// The trainer's application style: the platform's own style, except that the
// pictures of the menu bar's overflow button are read only when first drawn.
// The menu bar asks for them when it is made, and reading the first picture
// of a process loads every image format plug-in, which start-up need not wait
// for: the window is wide enough that the button stays hidden.
#pragma once

#include <QProxyStyle>

class TTrainerStyle : public QProxyStyle {
  Q_OBJECT
 public:
  // A style of the same kind as the application's current one.
  TTrainerStyle();

  QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

// Gives the application a TTrainerStyle; call before the first window is made.
void InstallTrainerStyle();
