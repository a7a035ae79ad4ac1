/*
 * Runs a small modal prompt for one line of text and hands the answer back through a reference.
 * ExecuteInputQuery builds the dialog on the stack, fills it, blocks in exec() and copies the edit
 * back only when the result is 1.
 */
#include "inputquery.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// QDialog's own Rejected is 0, so the cancel code 2 is passed to done() explicitly.
constexpr int kResultOk = 1;
constexpr int kResultCancel = 2;

}  // namespace

TInputQueryDialog::TInputQueryDialog(QWidget* owner) : QDialog(owner) {
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  MessageLabel = new QLabel(this);
  MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
  MessageLabel->setAlignment(Qt::AlignCenter);
  MessageLabel->setWordWrap(true);
  DataEdit = new QLineEdit(this);
  DataEdit->setObjectName(QStringLiteral("DataEdit"));
  MessageLabel->setBuddy(DataEdit);

  OkBitBtn = new QPushButton(QStringLiteral("Да"), this);
  OkBitBtn->setObjectName(QStringLiteral("OkBitBtn"));
  OkBitBtn->setDefault(true);
  CancelBitBtn = new QPushButton(QStringLiteral("Отмена"), this);
  CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
  connect(OkBitBtn, &QPushButton::clicked, this, [this] { done(kResultOk); });
  connect(CancelBitBtn, &QPushButton::clicked, this, &TInputQueryDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkBitBtn);
  buttons->addWidget(CancelBitBtn);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MessageLabel);
  layout->addWidget(DataEdit);
  layout->addLayout(buttons);
  setMinimumWidth(360);
}

// QDialog sends Esc and the window's close button here too, so they end with 2 like the button.
void TInputQueryDialog::reject() { done(kResultCancel); }

bool ExecuteInputQuery(QWidget* owner, const QString& caption, const QString& prompt, QString& text) {
  TInputQueryDialog dialog(owner);
  dialog.setWindowTitle(caption);
  dialog.MessageLabel->setText(prompt);
  dialog.DataEdit->setText(text);
  // With the old text selected, the first key typed replaces it.
  dialog.DataEdit->selectAll();
  if (dialog.exec() != kResultOk) return false;
  text = dialog.DataEdit->text();
  return true;
}
