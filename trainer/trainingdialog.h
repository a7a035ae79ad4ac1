// The training dialog: one block of a training at a time in the answer grid
// (prompts in column 0, answers in column 1), pick lists of the block's words
// as hints, the current word's sample with the answer hidden, its
// pronunciation as a hint, a clock with an optional time limit, the running
// counts and grade, and at the end the results dialog. Reads only the global
// preferences; the training list stays the caller's.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "controlbase.h"

class QLabel;
class QPushButton;
class QScrollBar;
class QTextEdit;
class QTimer;
class TIntegerEdit;
class TTrainDataList;
class TZephLabel;
class TZephPanel;
class TZephStringGrid;
struct TTrainingResults;

constexpr int kTrainingHelpContext = 12;

class TMnemoraTreaningDialog : public QDialog {
  Q_OBJECT
 public:
  // Milliseconds of a steady clock.
  using TClock = std::function<int64_t()>;
  // Shows a results record (interim and final) modally.
  using TResultsShower = std::function<void(QWidget* owner, const TTrainingResults& results)>;
  // Plays a word's sound to its end (the sound hint).
  using TSoundHint = std::function<void(const std::string& word)>;

  // Test seams, read by every dialog made while they are set; empty: the
  // steady clock, ExecuteTreningResultDialog and PlayWordSound on SharedPlayer.
  static TClock ClockSeam;
  static TResultsShower ResultsSeam;
  static TSoundHint SoundSeam;

  TMnemoraTreaningDialog(QWidget* owner, TTrainDataList* data);
  ~TMnemoraTreaningDialog() override;
  TMnemoraTreaningDialog(const TMnemoraTreaningDialog&) = delete;
  TMnemoraTreaningDialog& operator=(const TMnemoraTreaningDialog&) = delete;

  int64_t StartTime = 0;  // the clock's reading at creation
  bool Filling = false;   // the grid is being refilled: its changes are no answers
  int32_t SampleRow = -1; // entry whose sample is shown; -1 none
  TTrainDataList* TrainData;  // not owned

  QWidget* LeftFramePanel;
  QWidget* RightFramePanel;
  TZephLabel* SubThemaNameLabel;
  TZephStringGrid* ZephStringGrid;
  QScrollBar* GridScrollBar;
  TZephPanel* SamplePanel;
  QTextEdit* SampleRichEdit;
  QLabel* TimeIntervalPanel;
  QLabel* TimeLimitPanel;
  QLabel* AnswerCountPanel;
  QLabel* WrongAnswerPanel;
  QLabel* RezultPanel;
  QPushButton* PreviosBitBtn;
  QPushButton* NextBitBtn;
  QPushButton* StopBitBtn;
  QPushButton* CancelBitBtn;
  QPushButton* CheckBitBtn;
  QTimer* Timer;

  void ShowCurrentBlock();
  void ShowSample(int32_t row);
  void UpdateAnswerCounters();

  // Handlers (public so tests can drive them as the controls do).
  void OnGetDataCellType(QWidget* sender, int32_t aCol, int32_t aRow, TIntegerEdit* editor);
  void OnDrawDataCell(QObject* sender, int32_t aCol, int32_t aRow, const QRect& rect, uint8_t state);
  void OnCanBeSelected(QObject* sender, int32_t aCol, int32_t aRow, bool& canSelect);
  void OnGridDataChanged(QObject* sender, int32_t aCol, int32_t aRow, std::string& value);
  void OnTreiningMouseDown(QObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void OnGridClick(QObject* sender);
  // A scroll bar action (QAbstractSlider::SliderAction), or SliderMove for the
  // position the thumb was released at.
  void OnScroll(int action);
  void OnNextButton();
  void OnPreviosButton();
  void OnStopButton();
  void OnCancelButton();
  void OnCheckData();
  void OnTimerTick();

  // Whether a results dialog or a sound wait is running inside the dialog.
  bool Busy() const { return busy_ > 0; }

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;

 private:
  void UpdateScrollBar();
  // Counts into a new wrong-answer list and shows the results.
  void ShowResults();
  // Runs `f` as a nested loop; a Stop asked for meanwhile runs after it.
  void RunBusy(const std::function<void()>& f);
  uint8_t HintMode() const;

  TClock now_;
  TResultsShower showResults_;
  TSoundHint playHint_;
  int busy_ = 0;
  bool stopPending_ = false;
  bool stopped_ = false;
};

// Runs the training; true when it ended with Stop or the time limit.
bool ExecuteTrainingDialog(QWidget* owner, TTrainDataList* list);
