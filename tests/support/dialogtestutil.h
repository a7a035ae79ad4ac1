// Qt Test helpers for driving modal dialogs: a timer that acts on the next
// modal window, and recorders behind the message box and file prompt seams.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <memory>
#include <vector>

#include "fileprompts.h"
#include "messages.h"

namespace testutil {

// Runs `act` once on the first modal window of type D (within 5 s); a window
// `act` left open (a failed check inside it) is closed with result 2.
template <class D>
void WhenModal(std::function<void(D*)> act) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
    auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
    if (d == nullptr && ++*tries < 500) return;
    timer->stop();
    timer->deleteLater();
    if (d == nullptr) return;
    act(d);
    if (d->isVisible()) d->done(2);
  });
  timer->start(10);
}

inline void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

// Answers every box with `answer` and keeps what they asked.
struct Boxes {
  explicit Boxes(int answer = 1) {
    messages::setResponder([this, answer](const messages::Request& r) {
      asked.push_back(r);
      return answer;
    });
  }
  ~Boxes() { messages::setResponder(nullptr); }
  Boxes(const Boxes&) = delete;
  Boxes& operator=(const Boxes&) = delete;
  std::vector<messages::Request> asked;
};

// Answers every file prompt with `file` and keeps what they asked.
struct Prompts {
  explicit Prompts(QString file) {
    prompts::setResponder([this, file](const prompts::Request& r) {
      asked.push_back(r);
      return file;
    });
  }
  ~Prompts() { prompts::setResponder(nullptr); }
  Prompts(const Prompts&) = delete;
  Prompts& operator=(const Prompts&) = delete;
  std::vector<prompts::Request> asked;
};

// The tree's texts in tree order, "a,b,c".
inline QString TreeTexts(QTreeWidget* tree) {
  QStringList out;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) out << (*it)->text(0);
  return out.join(',');
}

}  // namespace testutil
