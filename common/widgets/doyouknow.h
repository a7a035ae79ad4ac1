// The "Знаете ли Вы..." dialog: one aphorism after another, shown at start-up
// while the [StartUp] "DoYouKnowDlg" setting of "Zarnok.ini" asks for it, and
// from the help menu at any time.
#pragma once

#include <QDialog>
#include <cstdint>
#include <filesystem>

class QCheckBox;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;
class TAphorizmsList;

class TDoYouKnowDialog : public QDialog {
  Q_OBJECT
 public:
  // Shows `list` (borrowed, must outlive the dialog); the check box reads and
  // writes the setting in `iniFile`.
  TDoYouKnowDialog(QWidget* owner, const TAphorizmsList& list, std::filesystem::path iniFile);

  QTabWidget* PageControl;
  QTextEdit* WiseRichEdit;
  QToolButton* LeftSpeedButton;
  QToolButton* RightSpeedButton;
  QPushButton* OkBitBtn;
  QCheckBox* ShowOnStartCheckBox;

 private:
  void OnCreateDialog();
  void OnPreviosAphorizm();
  void OnNextAphorizm();
  void OnChangeStartUpFlag();
  void UpdateButtons();
  void ShowAphorizm();

  const TAphorizmsList& list_;
  std::filesystem::path iniFile_;
  int32_t index_ = -1;  // the aphorism shown; -1 none
};

// The show-on-start setting of `iniFile` (default true).
bool ReadDoYouKnowFlag(const std::filesystem::path& iniFile);

// Runs the dialog modally unless `atStart` is set and the setting says no.
void ShowDoYouKnowDialog(QWidget* owner, bool atStart, const TAphorizmsList& list,
                         const std::filesystem::path& iniFile);
// The same over the program's list and ProgramFolder's "Zarnok.ini".
void ShowDoYouKnowDialog(QWidget* owner, bool atStart);
