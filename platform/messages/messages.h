// The message boxes of the trainers: error, information and question boxes,
// modal and owned by the calling window.
//
// Caption and text are zero-terminated cp1251 strings. Style 0 shows one
// button, style 1 two. The answer is 1 for the first button and 2 for the
// second; Esc or closing the box answers 2 with style 1 and 1 with style 0.
// No exception leaves these functions.
#pragma once

#include <QString>
#include <functional>

class QWidget;

#if defined(MESSAGES_BUILD)
#define MESSAGES_API __attribute__((visibility("default")))
#else
#define MESSAGES_API
#endif

MESSAGES_API int ErrorMessageExt(QWidget* owner, const char* caption, const char* text, int style) noexcept;
MESSAGES_API int InfoMessageExt(QWidget* owner, const char* caption, const char* text, int style) noexcept;
MESSAGES_API int QuestionMessageExt(QWidget* owner, const char* caption, const char* text, int style) noexcept;

namespace messages {

enum class Kind { Error, Info, Question };

// What a box was asked to show, decoded to Unicode.
struct Request {
  Kind kind;
  QWidget* owner;
  QString caption;
  QString text;
  int style;
};

// Test seam: while set, every box is answered by the responder instead of
// being shown (no modal loop). Its answer is returned as it stands. An empty
// function restores the real boxes.
using Responder = std::function<int(const Request&)>;
MESSAGES_API void setResponder(Responder responder);

}  // namespace messages
