/*
 * Puts a file or folder question either to the installed responder or to a Qt dialog, and returns
 * the path or an empty string. Filters arrive as "|"-separated pairs; one helper rewrites them for
 * Qt, the other picks the extension a typed name receives. Both number the pairs alike, so an
 * index into the Qt list also serves for the stored filter.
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
  // Steps by pairs, and a last part without a partner is dropped. "A|*.a;*.b" becomes "A (*.a
  // *.b)".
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

QString FilterExtension(const QString& filter, int index) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  // Pair n has its patterns at part 2n + 1: index 1 of "A|*.a|B|*.b" reads part 3, "*.b".
  const qsizetype at = 2 * static_cast<qsizetype>(index) + 1;
  if (index < 0 || at >= parts.size()) return {};
  const QString pattern = parts[at].trimmed();
  if (!pattern.startsWith(QStringLiteral("*.")) || pattern.contains(QLatin1Char(';'))) return {};
  const QString ext = pattern.mid(2);
  if (ext.isEmpty() || ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?'))) return {};
  return ext;
}

QString Ask(const Request& r) {
  if (responder()) return responder()(r);
  QString path;
  switch (r.kind) {
    case Kind::OpenFile:
      path = QFileDialog::getOpenFileName(r.owner, r.title, r.initial, ToQtFilter(r.filter));
      break;
    case Kind::SaveFile: {
      QFileDialog dlg(r.owner, r.title, r.initial, ToQtFilter(r.filter));
      dlg.setAcceptMode(QFileDialog::AcceptSave);
      // A name typed without an extension gets the selected filter's, so the
      // file shows under that filter when it is opened again.
      const QStringList qtFilters = ToQtFilter(r.filter).split(QStringLiteral(";;"));
      const QString wanted = QString(r.defaultExt).remove(QStringLiteral("*."));
      int selected = 0;
      // The last filter with the wanted extension wins; without a match the first one stays
      // selected.
      for (int i = 0; i < qtFilters.size(); ++i)
        if (!wanted.isEmpty() && FilterExtension(r.filter, i).compare(wanted, Qt::CaseInsensitive) == 0) selected = i;
      if (!qtFilters.isEmpty()) dlg.selectNameFilter(qtFilters[selected]);
      const QString first = FilterExtension(r.filter, selected);
      dlg.setDefaultSuffix(first.isEmpty() ? wanted : first);
      // The suffix follows the filter while the dialog is open. A name not in the list gives index
      // -1, for which FilterExtension returns nothing, so the request's own extension applies.
      QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&](const QString& name) {
        const QString ext = FilterExtension(r.filter, static_cast<int>(qtFilters.indexOf(name)));
        dlg.setDefaultSuffix(ext.isEmpty() ? wanted : ext);
      });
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
