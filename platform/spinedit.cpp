/*
 * Keeps the typed text and the number of a spin box in step. TextValue is the one rule that turns
 * text into a number; fixup and Interpret both use it, and Interpret runs when the focus leaves
 * and before Value answers. validate only decides what may stand in the box during typing.
 */
#include "spinedit.h"

#include <QLineEdit>

namespace {

// An optional sign and digits only: what can be typed at all.
bool IsNumberLike(const QString& s, bool allowIncomplete) {
  qsizetype i = 0;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) ++i;
  // Empty text or a lone sign is a number still being typed, but not one to be read.
  if (i == s.size()) return allowIncomplete;
  // isDigit also accepts the digits of other scripts; their codes lie above '9' and are refused
  // here.
  for (; i < s.size(); ++i)
    if (!s[i].isDigit() || s[i].unicode() > '9') return false;
  return true;
}

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

int TSpinEdit::TextValue(const QString& text) const {
  const QString t = text.trimmed();
  if (!IsNumberLike(t, false)) return minimum();
  bool ok = false;
  qlonglong v = t.toLongLong(&ok);
  if (!ok) return t.startsWith(u'-') ? minimum() : maximum();  // too long for any integer
  if (v < minimum()) return minimum();
  if (v > maximum()) return maximum();
  return static_cast<int>(v);
}

QValidator::State TSpinEdit::validate(QString& input, int& pos) const {
  Q_UNUSED(pos);
  const QString t = input.trimmed();
  if (!IsNumberLike(t, true)) return QValidator::Invalid;
  if (!IsNumberLike(t, false)) return QValidator::Intermediate;
  bool ok = false;
  qlonglong v = t.toLongLong(&ok);
  // Out of range is only Intermediate: with a minimum of 10, the "1" of "15" must be let in.
  return ok && v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void TSpinEdit::fixup(QString& input) const { input = textFromValue(TextValue(input)); }

void TSpinEdit::Interpret() {
  const int v = TextValue(lineEdit()->text());
  // The text is corrected first, so that interpretText finds a number within the range.
  if (lineEdit()->text() != textFromValue(v)) lineEdit()->setText(textFromValue(v));
  interpretText();
  if (value() != v) setValue(v);
}

int TSpinEdit::Value() {
  Interpret();
  return value();
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
  Interpret();
  QSpinBox::focusOutEvent(event);
}
