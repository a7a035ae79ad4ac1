// Every file and folder prompt of the programs goes through here, so tests
// can answer them without a modal loop. Filters are written the way the
// system's texts hold them: "Описание (*.ext)|*.ext|…".
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace prompts {

enum class Kind { OpenFile, SaveFile, Folder };

struct Request {
  Kind kind;
  QWidget* owner;
  QString title;
  QString filter;      // "|"-separated pairs, as above
  QString defaultExt;  // without the dot; added to a typed name that has none
  QString initial;     // file or folder to start from
};

// Answers the chosen path, or an empty string when the learner cancelled.
QString Ask(const Request& request);

// Test seam: while set, every prompt is answered by the responder.
using Responder = std::function<QString(const Request&)>;
void setResponder(Responder responder);

// "A (*.a)|*.a|B (*.b)|*.b" -> "A (*.a);;B (*.b)" for Qt's file dialogs.
QString ToQtFilter(const QString& filter);

// The extension a typed name gets under the filter at `index` (0-based):
// "b" for "*.b"; empty when that filter has no single concrete extension.
QString FilterExtension(const QString& filter, int index);

}  // namespace prompts
