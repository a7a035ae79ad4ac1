// The installer's own two boxes: a question and an error, each with a framed
// sign, a framed message and the buttons "Ok" and "Cancel".
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

class TSetupMsgDialog : public QDialog {
  Q_OBJECT
 public:
  TSetupMsgDialog(QWidget* owner, bool question);

  QLabel* PictureLabel;
  QLabel* MessageLabel;
  QPushButton* OkButton;      // the default button: result Ok
  QPushButton* CancelButton;  // Esc too: result Cancel
};

class TQuestionMsgDialog : public TSetupMsgDialog {
  Q_OBJECT
 public:
  explicit TQuestionMsgDialog(QWidget* owner = nullptr) : TSetupMsgDialog(owner, true) {}
};

class TErrorMsgDialog : public TSetupMsgDialog {
  Q_OBJECT
 public:
  explicit TErrorMsgDialog(QWidget* owner = nullptr) : TSetupMsgDialog(owner, false) {}
};

// Run the box owned by `owner` with the caption and the text when given
// (nullptr: the box's own caption, no text); Cancel is hidden unless asked
// for. Answer 1 (Ok) or 2 (Cancel, also when the box is closed otherwise).
int QuestionMessage(QWidget* owner, const char* caption, const char* text, bool showCancel);
int ErrorMessage(QWidget* owner, const char* caption, const char* text, bool showCancel);

// Makes setupboxes show these two boxes from now on.
void UseSetupMsgDialogs();
