/*
 * Builds one dialog for both boxes and makes it the window that setupboxes opens. A request passes
 * through the handlers set by UseSetupMsgDialogs to QuestionMessage or ErrorMessage, which create
 * the box on the stack, and Run fills it, shows it modally and turns the dialog result into kOk or
 * kCancel.
 */
#include "setupmsgdialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "setupboxes.h"
#include "setuppictures.h"

// The window flags ask for a title bar only, without a close button. The `question` flag selects
// the object name, the caption and the sign; everything else is the same for both boxes.
TSetupMsgDialog::TSetupMsgDialog(QWidget* owner, bool question)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(question ? "QuestionMsgDialog" : "ErrorMsgDialog");
  setWindowTitle(question ? QStringLiteral("Внимание") : QStringLiteral("Ошибка"));

  PictureLabel = new QLabel(this);
  PictureLabel->setObjectName("PictureLabel");
  PictureLabel->setPixmap(BoxPicture(question));
  PictureLabel->setFrameShape(QFrame::Panel);
  PictureLabel->setFrameShadow(QFrame::Sunken);
  PictureLabel->setAlignment(Qt::AlignCenter);
  PictureLabel->setFixedSize(64, 64);

  MessageLabel = new QLabel(this);
  MessageLabel->setObjectName("MessageLabel");
  MessageLabel->setAlignment(Qt::AlignCenter);
  MessageLabel->setWordWrap(true);
  MessageLabel->setFrameShape(QFrame::Panel);
  MessageLabel->setFrameShadow(QFrame::Sunken);
  MessageLabel->setMinimumSize(260, 64);
  MessageLabel->setMargin(6);

  OkButton = new QPushButton(QStringLiteral("Ok"), this);
  OkButton->setObjectName("OkButton");
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName("CancelButton");
  // A push button in a dialog is auto-default unless told otherwise, and would take over the Enter
  // key from Ok when it gets the focus.
  CancelButton->setAutoDefault(false);

  auto* top = new QHBoxLayout;
  top->addWidget(PictureLabel, 0, Qt::AlignTop);
  top->addWidget(MessageLabel, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);
  // The layout keeps the dialog at its size hint, so the box adapts to the text and the hidden
  // button that Run sets after construction.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

namespace {

// Sets everything before exec(), which blocks until the box is closed. Hiding Cancel removes the
// button only: Esc still rejects the dialog, so a box with just Ok can answer kCancel.
int Run(TSetupMsgDialog& box, const char* caption, const char* text, bool showCancel) {
  if (caption != nullptr) box.setWindowTitle(QString::fromUtf8(caption));
  if (text != nullptr) box.MessageLabel->setText(QString::fromUtf8(text));
  box.CancelButton->setVisible(showCancel);
  return box.exec() == QDialog::Accepted ? setupboxes::kOk : setupboxes::kCancel;
}

}  // namespace

int QuestionMessage(QWidget* owner, const char* caption, const char* text, bool showCancel) {
  TQuestionMsgDialog box(owner);
  return Run(box, caption, text, showCancel);
}

int ErrorMessage(QWidget* owner, const char* caption, const char* text, bool showCancel) {
  TErrorMsgDialog box(owner);
  return Run(box, caption, text, showCancel);
}

void UseSetupMsgDialogs() {
  // c_str() never returns null, so through this path the caption and text of the request always
  // replace the box's own. The pointers need to last only for the modal call.
  setupboxes::setQuestionWindow([](const setupboxes::Request& r) {
    return QuestionMessage(r.owner, r.caption.c_str(), r.text.c_str(), r.withCancel);
  });
  setupboxes::setErrorWindow([](const setupboxes::Request& r) {
    return ErrorMessage(r.owner, r.caption.c_str(), r.text.c_str(), r.withCancel);
  });
}
