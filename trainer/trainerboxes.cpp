/*
 * Converts UTF-8 captions and texts to cp1251 and hands them to the messages library's error,
 * information and question boxes; a separate helper fills in a text's placeholder.
 */
#include "trainerboxes.h"

#include "cp1251.h"
#include "messages/messages.h"

void ShowErrorBox(QWidget* owner, const std::string& utf8Text) {
  ErrorMessageExt(owner, cp1251::FromUtf8("Ошибка").c_str(), cp1251::FromUtf8(utf8Text).c_str(), 0);
}

void ShowInfoBox(QWidget* owner, const std::string& utf8Text) {
  InfoMessageExt(owner, cp1251::FromUtf8("Информация").c_str(), cp1251::FromUtf8(utf8Text).c_str(), 0);
}

bool AskQuestionBox(QWidget* owner, const std::string& utf8Text) {
  return QuestionMessageExt(owner, cp1251::FromUtf8("Внимание").c_str(), cp1251::FromUtf8(utf8Text).c_str(), 1) == 1;
}

std::string FormatText(const std::string& utf8Format, const std::string& utf8Arg) {
  std::string text = utf8Format;
  const size_t at = text.find("%s");
  // Only the first "%s" is replaced; a format without one comes back unchanged.
  if (at != std::string::npos) text.replace(at, 2, utf8Arg);
  return text;
}
