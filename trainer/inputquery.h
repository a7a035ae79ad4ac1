// The one-line input query: a caption, a centred prompt above an edit, "Да"
// and "Отмена". The dictionary editor asks for names with it.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TInputQueryDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TInputQueryDialog(QWidget* owner);

  QLabel* MessageLabel;  // the prompt, centred and word-wrapped
  QLineEdit* DataEdit;
  QPushButton* OkBitBtn;      // result 1
  QPushButton* CancelBitBtn;  // result 2

  // Esc and "Отмена": result 2.
  void reject() override;
};

// Shows the query with `text` in the edit. True on "Да", and `text` becomes
// what the edit holds; false on "Отмена" (or Esc), `text` untouched.
bool ExecuteInputQuery(QWidget* owner, const QString& caption, const QString& prompt, QString& text);
