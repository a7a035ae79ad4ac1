// The spin edit of the settings dialogs: an integer box in which any number can
// be typed; a text that is not a number reads as the minimum, and a number out
// of range is pulled into it when the focus leaves or when the value is read.
#pragma once

#include <QSpinBox>

class TSpinEdit : public QSpinBox {
  Q_OBJECT
 public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  // Takes the typed text first (the value() of QSpinBox may still be the one
  // before the typing); the text then shows the value answered.
  int Value();
  void SetValue(int v) { setValue(v); }

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // The value the text stands for: minimum for a non-number, clamped otherwise.
  int TextValue(const QString& text) const;
  // Puts the text's value into the box.
  void Interpret();
};
