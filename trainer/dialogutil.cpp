/*
 * Creates the named buttons and the right-aligned closing row that dialogs share.
 */
#include "dialogutil.h"

#include <QHBoxLayout>
#include <QPushButton>

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

void MakeClosingButtons(QWidget* parent, QPushButton*& ok, QPushButton*& cancel, QPushButton*& help,
                        const char* cancelCaption) {
  // The caller's pointers are overwritten here, so they may be uninitialised before the call.
  ok = MakeButton(parent, "OkBitBtn", "Да");
  ok->setDefault(true);
  cancel = MakeButton(parent, "CancelBitBtn", cancelCaption);
  help = MakeButton(parent, "HelpBitBtn", "Помощь");
}

QHBoxLayout* ClosingRow(QPushButton* ok, QPushButton* cancel, QPushButton* help) {
  // Made without a parent; the caller must add it to a layout, which then owns it.
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  row->addWidget(help);
  return row;
}
