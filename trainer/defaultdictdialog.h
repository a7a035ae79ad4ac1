// The open-dictionary dialog: chooses the default dictionary and whether a
// task is offered at start-up; both are kept in "Zarnok.ini" [Dictionary],
// and the main window then opens the dictionary.
#pragma once

#include <QDialog>
#include <filesystem>

class QCheckBox;
class QLineEdit;
class QPushButton;

constexpr int kDefaultDictHelpContext = 3;

class TDefaultDictDialog : public QDialog {
  Q_OBJECT
 public:
  // Shows DefaultDictionary and `selectTask`; "Да" writes both to `iniFile`.
  TDefaultDictDialog(QWidget* owner, std::filesystem::path iniFile, bool selectTask);

  // The check box's state as "Да" took it.
  bool SelectTask() const { return selectTask_; }

  QLineEdit* DictDefaultEdit;
  QPushButton* LocationChangeBitBtn;  // "Изменить..."
  QCheckBox* SelTaskOnStartUpCheckBox;
  QPushButton* OkBitBtn;      // result 1
  QPushButton* CancelBitBtn;  // result 2
  QPushButton* HelpBitBtn;

  void OnChangeLocation();
  // DefaultDictionary becomes the trimmed path (never cut); both settings are
  // written. A failed write is reported by the settings file's error handler
  // and the dialog still closes with "Да".
  void OnOkButton();
  void reject() override;

 private:
  void OnGetHelp();

  std::filesystem::path iniFile_;
  bool selectTask_;
};

// True on "Да": DefaultDictionary holds the new path and "Zarnok.ini" of the
// program folder both settings. `selectTaskOnStartUp`, when given, is what the
// check box shows and receives its state on "Да"; without it the check box
// starts from "Zarnok.ini".
bool ExecuteDefaultDictDialog(QWidget* owner, bool* selectTaskOnStartUp = nullptr);
