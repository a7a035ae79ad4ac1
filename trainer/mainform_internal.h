// What the main window's source files share and nothing else needs.
#pragma once

// The hourglass for a scope, restored also when the scope is left by an exception.
class TWaitCursor {
 public:
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// The platform's messages for a file that cannot be opened or created (UTF-8, "%s" the path).
inline constexpr const char* kOpenFileError = "Невозможно открыть файл %s.";
inline constexpr const char* kCreateFileError = "Невозможно создать файл %s.";
// The box of the print and background-material commands when nothing was chosen.
inline constexpr const char* kNothingChosen = "Данные для печати документа не выбраны.";
