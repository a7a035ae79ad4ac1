// The installer's and the uninstaller's own boxes (they link no box library):
// a question with Ok and Cancel, and a plain error box. The installer's
// windows may put their own question window in; tests answer through the
// responder without a modal loop. Texts are UTF-8.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace setupboxes {

enum class Kind { Question, Error };
enum Answer { kOk = 1, kCancel = 2 };

struct Request {
  Kind kind;
  QWidget* owner;
  std::string caption;
  std::string text;
  bool withCancel;  // questions only: the Cancel button is shown
};

// A question box: kOk or kCancel (closing the box answers kCancel).
int Question(QWidget* owner, const std::string& caption, const std::string& text, bool withCancel);
// An error box (error icon, OK button).
void Error(QWidget* owner, const std::string& caption, const std::string& text);

// Replace the question and the error window (empty: a standard message box).
using QuestionWindow = std::function<int(const Request&)>;
void setQuestionWindow(QuestionWindow window);
void setErrorWindow(QuestionWindow window);

// Test seam: while set, every box is answered by the responder instead.
using Responder = std::function<int(const Request&)>;
void setResponder(Responder responder);

}  // namespace setupboxes
