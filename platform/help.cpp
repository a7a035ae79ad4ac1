/*
 * Shows built-in HTML help pages in a single browser window that is reused between requests. The
 * public calls turn a help file name and context into a resource path, and Open creates or reuses
 * the window and loads that page or a notice. The window is held by a guarded pointer, which
 * becomes null however the window is destroyed.
 */
#include "help.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

#include "qtext.h"
#include "stringtable.h"

// Outside any namespace, as the resource macro requires. The pages live in the
// platform library; referencing their initialiser keeps the linker from dropping them.
static void InitHelpPages() { Q_INIT_RESOURCE(help); }

namespace {

constexpr int kHelpCaption = 61109;
constexpr int kNoPage = 61110;

QPointer<QTextBrowser>& HelpWindow() {
  static QPointer<QTextBrowser> w;
  return w;
}

QString PageFolder(const QString& file) {
  return QStringLiteral(":/help/") + QFileInfo(file).completeBaseName().toLower() + QLatin1Char('/');
}

void Open(const QString& page) {
  InitHelpPages();
  // The static initialiser runs once, so the connection is made once. It deletes the window while
  // the application object still exists, which widgets need.
  static const bool closesAtExit = [] {
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { delete HelpWindow().data(); });
    return true;
  }();
  Q_UNUSED(closesAtExit);
  QPointer<QTextBrowser>& w = HelpWindow();
  // A window owned by the modal dialog that asked for help stays usable while it runs.
  QWidget* modal = QApplication::activeModalWidget();
  // Deleting clears the guarded pointer, so the test below builds a new window under the current
  // modal dialog, or without a parent.
  if (w && w->parentWidget() != modal) delete w.data();
  if (!w) {
    w = new QTextBrowser(modal);
    w->setWindowFlag(Qt::Window, true);
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    w->setOpenExternalLinks(false);
    w->resize(560, 480);
    QObject::connect(w.data(), &QTextBrowser::sourceChanged, w.data(), [b = w.data()] {
      const QString title = b->documentTitle();
      b->setWindowTitle(title.isEmpty() ? ToQString(LoadStr(kHelpCaption)) : title);
    });
  }
  if (QFile::exists(page)) {
    w->setSource(QUrl(QStringLiteral("qrc") + page));
  } else {
    // Setting HTML directly emits no sourceChanged, so the title is set by hand here.
    w->setHtml(QStringLiteral("<p>") + ToQString(LoadStr(kNoPage)).toHtmlEscaped() + QStringLiteral("</p>"));
    w->setWindowTitle(ToQString(LoadStr(kHelpCaption)));
  }
  w->show();
  w->raise();
  w->activateWindow();
}

}  // namespace

namespace Help {

void show(const QString& file, int context) {
  const QString folder = PageFolder(file);
  QString page = folder + QString::number(context) + QStringLiteral(".html");
  // If page 1 is missing as well, Open shows the notice.
  if (!QFile::exists(page)) page = folder + QStringLiteral("1.html");
  Open(page);
}

void finder(const QString& file) { Open(PageFolder(file) + QStringLiteral("index.html")); }

void bindContextKey(QWidget* window, const QString& file, int context) {
  // The window owns the shortcut, and the lambda keeps copies of file and context because it runs
  // long after this call.
  auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
  key->setContext(Qt::WindowShortcut);
  QObject::connect(key, &QShortcut::activated, window, [file, context] { show(file, context); });
}

QTextBrowser* window() { return HelpWindow().data(); }

}  // namespace Help
