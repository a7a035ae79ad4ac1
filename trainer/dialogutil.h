// Small pieces the trainer's dialogs build their windows from.
#pragma once

class QHBoxLayout;
class QPushButton;
class QWidget;

// A push button with a UTF-8 caption and the object name the tests find it by.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption);

// The closing buttons every dialog ends with: "Да" (the default button), the
// cancel button with its caption, and "Помощь".
void MakeClosingButtons(QWidget* parent, QPushButton*& ok, QPushButton*& cancel, QPushButton*& help,
                        const char* cancelCaption = "Отмена");

// A row holding the closing buttons at its right end.
QHBoxLayout* ClosingRow(QPushButton* ok, QPushButton* cancel, QPushButton* help);
