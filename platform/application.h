// The application object of the trainers: no exception escapes an event
// handler; what escapes is shown in an "Ошибка" box and the program goes on.
// It also makes failed settings writes show their error box.
#pragma once

#include <QApplication>

class Application : public QApplication {
  Q_OBJECT
 public:
  Application(int& argc, char** argv);
  ~Application() override;

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  // The box for an exception's text (cp1251, as every text of the system).
  static void ShowException(const char* text);
};
