// The find dialog: asks for the text to find in the dictionary and the search
// options, keeps the texts searched for during the run and, on "Да", hands
// the options to the global FindOptions record.
//
// This module also owns the run's search globals: `Finder` (dictsearch.h) and
// `SearchHistory` are created before main runs and freed at exit.
#pragma once

#include <QDialog>

#include "dictsearch.h"
#include "searchhistory.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

// The texts searched for in this run; nil only outside the program's lifetime.
extern THistoryList* SearchHistory;

// Help context of the dialog.
constexpr int kFindDialogHelpContext = 11;

class TDictFindDialog : public QDialog {
  Q_OBJECT
 public:
  // Shows FindOptions and the search history.
  explicit TDictFindDialog(QWidget* owner = nullptr);
  TDictFindDialog(const TDictFindDialog&) = delete;
  TDictFindDialog& operator=(const TDictFindDialog&) = delete;

  QComboBox* FindWordCmbBox;
  QCheckBox* CaseSensitiviChkBox;
  QCheckBox* WholeWordChkBox;
  QGroupBox* DirectionRGrp;  // items: from the dictionary's start, from its end
  QGroupBox* OriginRGrp;     // items: from the start, from the current position
  QCheckBox* FindToKeyRecordsChkBox;
  QCheckBox* FindToSubKeyRecordsChkBox;
  QPushButton* OkBtn;
  QPushButton* CancelBtn;
  QPushButton* HelpBtn;

  // Esc and "Отмена" close with result 2.
  void reject() override;

 private:
  // Checks the entries; when they hold, records the text in the history,
  // stores the options and closes with result 1.
  void OnOkButton();
  void OnGetHelp();

  QButtonGroup* directionItems_;  // ids are the item indexes of DirectionRGrp
  QButtonGroup* originItems_;     // ids are the item indexes of OriginRGrp
};

// True when the dialog closed with "Да"; FindOptions and the history are then
// updated, otherwise nothing changed.
bool ExecuteDictFindDialog(QWidget* owner);
