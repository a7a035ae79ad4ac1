// The installer's full-screen backdrop: a navy gradient with the product's
// name. Once shown it runs the start dialog and the wizard, writes the font
// substitutes after a completed wizard, and closes, which ends the installer.
#pragma once

#include <QWidget>
#include <functional>

class TSetupMainWindow : public QWidget {
  Q_OBJECT
 public:
  explicit TSetupMainWindow(QWidget* parent = nullptr);

  // The two dialogs the sequence runs (tests put their own in); each answers
  // 1 (Ok) or 2 (Cancel).
  std::function<int(QWidget*)> RunStartDialog;
  std::function<int(QWidget*)> RunWizard;

  // An orderly end from outside (a signal): every open dialog answers Cancel
  // as its Cancel button would, and the backdrop closes once the sequence
  // has ended.
  void QuitRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // WM_STARTSETUP: the start dialog, the wizard, the font substitutes, close.
  void StartSetup();

  bool running_ = false;
  bool quitting_ = false;
};

// Writes the two font substitutes of "Times New Roman Cyr" into win.ini.
bool WriteFontSubstitutes();
