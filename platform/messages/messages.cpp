/*
 * Decodes cp1251 captions and texts into a Request and gets an answer for it. The three exported
 * functions differ only in the Kind they hand to Message, which asks the installed responder
 * first, gives a fixed answer when no QApplication exists, and otherwise runs ShowBox. The
 * responder is one function shared by the whole process.
 */
#include "messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "cp1251.h"

namespace {

messages::Responder& responder() {
  // Built on first use, so setResponder works even during another file's static initialisation.
  static messages::Responder r;
  return r;
}

QString Decode(const char* s) {
  return s == nullptr ? QString() : QString::fromStdString(cp1251::ToUtf8(s));
}

// A stay-on-top window (the splash) would hide a box without the same hint.
bool StayOnTopWindowShown(const QWidget* except) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != except && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint)) return true;
  return false;
}

QMessageBox::Icon IconOf(messages::Kind kind) {
  switch (kind) {
    case messages::Kind::Error: return QMessageBox::Critical;
    case messages::Kind::Info: return QMessageBox::Information;
    case messages::Kind::Question: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

int ShowBox(const messages::Request& r) {
  const bool twoButtons = r.style == 1;
  // The owner, as parent, deletes the box if it dies during exec(); the QPointer then reads null
  // instead of dangling.
  QPointer<QMessageBox> box = new QMessageBox(r.owner);
  box->setIcon(IconOf(r.kind));
  box->setWindowTitle(r.caption);
  box->setText(r.text);
  box->setTextFormat(Qt::PlainText);
  QPushButton* first = box->addButton(QString::fromUtf8(twoButtons ? "Да" : "OK"),
                                      twoButtons ? QMessageBox::YesRole : QMessageBox::AcceptRole);
  QPushButton* second = nullptr;
  if (twoButtons) second = box->addButton(QString::fromUtf8("Нет"), QMessageBox::NoRole);
  box->setDefaultButton(first);
  box->setEscapeButton(twoButtons ? second : first);
  if (StayOnTopWindowShown(box)) box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box->exec();
  if (box.isNull()) return twoButtons ? 2 : 1;  // destroyed with its owner while shown
  const QAbstractButton* clicked = box->clickedButton();
  // The buttons go with the box; below, `clicked` is only compared as an address, not
  // dereferenced.
  delete box.data();
  if (twoButtons) return clicked == first ? 1 : 2;
  return 1;
}

int Message(messages::Kind kind, QWidget* owner, const char* caption, const char* text, int style) noexcept {
  try {
    // Decoding allocates and may throw, so it stays inside the try: an exception leaving a
    // noexcept function would end the program.
    messages::Request r{kind, owner, Decode(caption), Decode(text), style};
    if (responder()) return responder()(r);
    // Widgets need a QApplication. A plain QCoreApplication fails the cast too and gets the answer
    // that closing the box would give.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return style == 1 ? 2 : 1;
    return ShowBox(r);
  } catch (...) {
    return style == 1 ? 2 : 1;
  }
}

}  // namespace

int ErrorMessageExt(QWidget* owner, const char* caption, const char* text, int style) noexcept {
  return Message(messages::Kind::Error, owner, caption, text, style);
}

int InfoMessageExt(QWidget* owner, const char* caption, const char* text, int style) noexcept {
  return Message(messages::Kind::Info, owner, caption, text, style);
}

int QuestionMessageExt(QWidget* owner, const char* caption, const char* text, int style) noexcept {
  return Message(messages::Kind::Question, owner, caption, text, style);
}

namespace messages {

void setResponder(Responder r) { responder() = std::move(r); }

}  // namespace messages
