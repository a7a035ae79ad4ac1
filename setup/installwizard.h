// The installation wizard: the licence, the target folder, copying the
// media with progress, the entries with their status lines, and the done or
// the error page. Pages 0, 2, 4, 5, then 6 (done) or 7 (error); the numbers 1
// and 3 stand between pages and are never shown.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "setupcopy.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTextEdit;
class TZephLabel;

// copied / total * 100 rounded to the nearest integer, halves to even; 0 when
// the total is 0 or less.
int ProgressPercent(int64_t copied, int64_t total);

// The support address of the maker's technical centre on the error page.
extern const char* const kSupportAddress;

class TInstallWizardDialog : public QDialog, public TCopyReceiver {
  Q_OBJECT
 public:
  explicit TInstallWizardDialog(QWidget* owner = nullptr);

  // Page 0: the licence.
  QFrame* Step0Panel;
  QLabel* LicenseSText;
  QTextEdit* LicenseRichEdit;
  QRadioButton* AcceptRadioButton;
  QRadioButton* DeclineRadioButton;
  // Page 2: the folder.
  QFrame* Step2Panel;
  QLabel* DescriptionSText;
  QLineEdit* PathEdit;
  QPushButton* BrowseBitBtn;
  QCheckBox* IconToDesctopChkBox;
  // Page 4: copying.
  QFrame* Step4Panel;
  TZephLabel* MsgZephLabel;
  QProgressBar* FileProgressBar;
  QLabel* SrcPathStaticText;
  QLabel* DestPathStaticText;
  QLabel* CopiingFileNameStaticText;
  // Page 5: the entries.
  QFrame* Step5Panel;
  QListWidget* StatusListBox;
  // Page 6: done; page 7: error.
  QFrame* Step_6_Panel;
  QFrame* ErrorMessagePanel;
  QLabel* ErrorSText;
  QPlainTextEdit* ErrorMemo;
  // Around the pages.
  QLabel* PictureLabel;
  QLabel* MainMsgLabel;
  QPushButton* BackBitBtn;
  QPushButton* NextBitBtn;
  QPushButton* CancelBitBtn;
  QPushButton* ReadyBitBtn;

  int Page() const { return page_; }
  bool Failed() const { return failed_; }

  // WM_COPYPROGRESS and WM_COPYNAME: the display follows, pending events are
  // processed so the window stays current.
  void CopyProgress(int message, int64_t copied, int64_t total) override;
  void CopyName(int part, const std::string& text) override;

 public slots:
  // Cancel: ends the wizard with Cancel; while the installation runs it only
  // decides the result, which comes once copying and entries have finished.
  void reject() override;

 private:
  void ShowPanel();
  void ShowNextPage();
  void ShowPrevPage();
  void NextBitBtnClick();
  void BrowseBitBtnClick();
  void UpdateNextButton();
  void Install();
  void MakeEntries();
  void AddStatus(const QString& line);
  void AddStatus(const char* step, bool ok);
  void Finish();

  int page_ = -1;
  bool failed_ = false;
  bool installing_ = false;
  bool cancelled_ = false;  // Cancel pressed while installing
  std::vector<std::string> dictionaries_;  // files of the media's "DICTS/" to copy into "Data/"
};

// Runs the wizard owned by `owner`; answers 1 (Ok) or 2 (Cancel).
int ExecuteInstallWizardDialog(QWidget* owner);
