// The trainer's message boxes with their fixed captions, from UTF-8 texts
// (the messages library takes cp1251).
#pragma once

#include <string>

class QWidget;

// "Ошибка", one button.
void ShowErrorBox(QWidget* owner, const std::string& utf8Text);
// "Информация", one button.
void ShowInfoBox(QWidget* owner, const std::string& utf8Text);
// "Внимание" with "Да"/"Нет": true for "Да".
bool AskQuestionBox(QWidget* owner, const std::string& utf8Text);
// `utf8Format` with its one "%s" replaced by `utf8Arg` (no printf).
std::string FormatText(const std::string& utf8Format, const std::string& utf8Arg);
