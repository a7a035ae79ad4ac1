// The grade of a training and the results dialog: the counts, the grade and
// the words answered wrongly, which can be saved as a user dictionary or
// printed. Also the counter panels both training windows share.
#pragma once

#include <QDialog>
#include <QFont>
#include <cstdint>

class QFrame;
class QLabel;
class QPushButton;
class TLessonDataListExt;
class TStringGrid;

constexpr int kResultsHelpContext = 13;

// 0 without answers, 5 without wrong ones; else by the share right:
// at least 80 % 4, at least 50 % 3, at least 30 % 2, below that 1.
int32_t CalcKnowledgeGrade(int32_t total, int32_t wrong);

// What the training dialog hands over; the wrong-answer list stays the caller's.
struct TTrainingResults {
  int32_t Total = 0;
  int32_t Wrong = 0;
  int32_t Grade = 0;
  const TLessonDataListExt* WrongList = nullptr;
};

// The clock and counter face: a seven-segment font where one is installed,
// else the system's monospace font.
QFont DigitFont(int pixelSize);
// A black panel with lime digits, initially "-".
QLabel* MakeCounterPanel(QWidget* parent, const char* name, int pixelSize);

class TTreningResultDialog : public QDialog {
  Q_OBJECT
 public:
  TTreningResultDialog(QWidget* owner, const TTrainingResults& results);
  TTreningResultDialog(const TTreningResultDialog&) = delete;
  TTreningResultDialog& operator=(const TTreningResultDialog&) = delete;

  QLabel* AnswerCountPanel;
  QLabel* WrongAnswerPanel;
  QLabel* RezultPanel;
  QFrame* DataBkGndPanel;
  TStringGrid* DataStringGrid;
  QPushButton* SaveBitBtn;
  QPushButton* PrintBitBtn;
  QPushButton* OkBitBtn;
  QPushButton* HelpBitBtn;

  // One row per wrong word, every item's words in order; the language names
  // in the header row.
  void FillWrongAnswersGrid();
  // Asks for a ".utd" file and writes the wrong words there as a user
  // dictionary with an empty task list behind it.
  void OnSaveList();
  void OnPrintList();
  void OnHelpButton();

 private:
  TTrainingResults results_;
};

void ExecuteTreningResultDialog(QWidget* owner, const TTrainingResults& results);
