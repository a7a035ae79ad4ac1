/*
 * Shows one error box for exceptions that leave an event handler and for settings writes that
 * IniFile reports as failed. The write handler is registered by the constructor and cleared by the
 * destructor, so it lives as long as the application object. Box texts come from the string table
 * by number.
 */
#include "application.h"

#include <exception>
#include <string>

#include "cp1251.h"
#include "inifile.h"
#include "messages/messages.h"
#include "qttranslations.h"
#include "stringtable.h"

namespace {

constexpr int kErrorCaption = 61100;
constexpr int kIniWriteFailed = 61101;
constexpr int kUnknownError = 61102;

void ShowError(const std::string& text) {
  ErrorMessageExt(QApplication::activeWindow(), LoadStr(kErrorCaption).c_str(), text.c_str(), 0);
}

void ShowIniWriteError(const std::filesystem::path& path) {
  std::string text = LoadStr(kIniWriteFailed);
  const size_t at = text.find("%s");
  // The message is cp1251, so the UTF-8 path is converted before it replaces the two characters
  // "%s".
  if (at != std::string::npos) text.replace(at, 2, cp1251::FromUtf8(path.string()));
  ShowError(text);
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  IniFile::SetWriteErrorHandler(ShowIniWriteError);
  LoadRussianQtTranslations();
}

Application::~Application() { IniFile::SetWriteErrorHandler(nullptr); }

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowException(e.what());
  } catch (...) {
    ShowException(LoadStr(kUnknownError).c_str());
  }
  // After an exception the event counts as not handled.
  return false;
}

void Application::ShowException(const char* text) {
  try {
    ShowError(text != nullptr ? text : "");
  } catch (...) {
    // Nothing more can be told; the program goes on.
  }
}
