/*
 * Sends a question or an error to the first handler that is set: the responder, then the window
 * function for that kind, then a plain QMessageBox. The handlers sit in function-local statics
 * shared by the whole process, and setting an empty function gives the next choice its turn again.
 */
#include "setupboxes.h"

#include <QMessageBox>

namespace setupboxes {
namespace {

Responder& TheResponder() {
  static Responder r;
  return r;
}

QuestionWindow& TheQuestionWindow() {
  static QuestionWindow w;
  return w;
}

QuestionWindow& TheErrorWindow() {
  static QuestionWindow w;
  return w;
}

}  // namespace

int Question(QWidget* owner, const std::string& caption, const std::string& text, bool withCancel) {
  const Request request{Kind::Question, owner, caption, text, withCancel};
  // A handler's number is passed on unchanged, so it must itself be kOk or kCancel.
  if (TheResponder()) return TheResponder()(request);
  if (TheQuestionWindow()) return TheQuestionWindow()(request);
  QMessageBox box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text),
                  withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, owner);
  // With both buttons shown, Esc counts as Cancel and gives kCancel.
  box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::Ok);
  const int answer = box.exec();
  return answer == QMessageBox::Ok && box.clickedButton() == box.button(QMessageBox::Ok) ? kOk : kCancel;
}

void Error(QWidget* owner, const std::string& caption, const std::string& text) {
  const Request request{Kind::Error, owner, caption, text, false};
  if (TheResponder()) {
    TheResponder()(request);
    return;
  }
  if (TheErrorWindow()) {
    TheErrorWindow()(request);
    return;
  }
  QMessageBox::critical(owner, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok);
}

void setQuestionWindow(QuestionWindow window) { TheQuestionWindow() = std::move(window); }

void setErrorWindow(QuestionWindow window) { TheErrorWindow() = std::move(window); }

void setResponder(Responder responder) { TheResponder() = std::move(responder); }

}  // namespace setupboxes
