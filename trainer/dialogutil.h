// Small pieces the trainer's dialogs build their windows from.
#pragma once

class QPushButton;
class QWidget;

// A push button with a UTF-8 caption and the object name the tests find it by.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption);
