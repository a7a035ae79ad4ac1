// The check before the wizard: the media's and the system's folders, the
// Cyrillic code page, and the size of what is to be copied.
#pragma once

#include <QDialog>

#include "setupcopy.h"

class QLabel;

class TStartSetupDialog : public QDialog, public TCopyReceiver {
  Q_OBJECT
 public:
  explicit TStartSetupDialog(QWidget* owner = nullptr);

  QLabel* CheckSText;  // the progress line

  void CopyProgress(int, int64_t, int64_t) override {}
  // Each path measured becomes the progress line.
  void CopyName(int part, const std::string& text) override;

 private:
  // Sets the folders, checks the code page (Cancel when it is missing) and
  // measures the media's "BIN", "WIN" and "SYS" into RequiredBytes (Ok).
  void StartCheck();
};

// Runs the dialog owned by `owner`; answers 1 (Ok) or 2 (Cancel).
int ExecuteStartSetupDialog(QWidget* owner);
