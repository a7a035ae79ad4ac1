// Dostrel's window: a confirmation page, then the removal of the installation
// with a four-step progress bar and a status text.
#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

class TMainWindow : public QWidget {
  Q_OBJECT
 public:
  explicit TMainWindow(QWidget* parent = nullptr);

  QFrame* Step_0_Panel;
  QLabel* Step_0_Label;
  QFrame* Step_1_Panel;
  QLabel* MsgLabel;
  QProgressBar* ProgressBar;
  QLabel* PicturePanel;
  QPushButton* NextBitBtn;
  QPushButton* CancelBitBtn;
  QPushButton* CloseBitBtn;

  int Page() const { return page_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowQuestion();
  void NextBitBtnClick();
  void ShowPage(int page);
  void Status(const QString& text, bool error = false);
  // Removes the installation; every step reports into MsgLabel.
  void Remove();

  int page_ = 0;
  bool centred_ = false;
};
