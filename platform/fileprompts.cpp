/*
 * Ask turns a request into a path, through the installed responder or else through a modal Qt
 * dialog chosen by kind. Filters keep their "|" form until a dialog needs them, so a responder
 * sees the request unconverted.
 */
#include "fileprompts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace prompts {

namespace {
Responder& responder() {
  static Responder r;
  return r;
}
}  // namespace

void setResponder(Responder r) { responder() = std::move(r); }

QString ToQtFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  // A last part without a partner is dropped. "A (*.a)|*.a;*.b" gives "A (*.a *.b)": the text from
  // the first parenthesis on is replaced, so the pattern part decides.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString desc = parts[i];
    const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
    // Qt reads the patterns from the parentheses of the description.
    if (!desc.contains(QLatin1Char('('))) desc += QStringLiteral(" (") + patterns + QLatin1Char(')');
    else desc = desc.left(desc.indexOf(QLatin1Char('('))) + QLatin1Char('(') + patterns + QLatin1Char(')');
    out << desc;
  }
  return out.join(QStringLiteral(";;"));
}

QString Ask(const Request& r) {
  if (responder()) return responder()(r);
  QString path;
  switch (r.kind) {
    case Kind::OpenFile:
      path = QFileDialog::getOpenFileName(r.owner, r.title, r.initial, ToQtFilter(r.filter));
      break;
    case Kind::SaveFile: {
      // Built as an object because the static save call takes no default suffix.
      QFileDialog dlg(r.owner, r.title, r.initial, ToQtFilter(r.filter));
      dlg.setAcceptMode(QFileDialog::AcceptSave);
      if (!r.defaultExt.isEmpty()) dlg.setDefaultSuffix(QString(r.defaultExt).remove(QStringLiteral("*.")));
      if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) path = dlg.selectedFiles().first();
      break;
    }
    case Kind::Folder:
      path = QFileDialog::getExistingDirectory(r.owner, r.title, r.initial);
      break;
  }
  return path;
}

}  // namespace prompts
